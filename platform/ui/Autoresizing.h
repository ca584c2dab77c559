#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

// Which parts of a view's frame follow a change of its superview's size; the platform's bit values.
using AutoresizingMask = unsigned;

namespace Autoresizing {
inline constexpr AutoresizingMask None = 0;
inline constexpr AutoresizingMask FlexibleLeftMargin = 1u << 0;
inline constexpr AutoresizingMask FlexibleWidth = 1u << 1;
inline constexpr AutoresizingMask FlexibleRightMargin = 1u << 2;
inline constexpr AutoresizingMask FlexibleTopMargin = 1u << 3;
inline constexpr AutoresizingMask FlexibleHeight = 1u << 4;
inline constexpr AutoresizingMask FlexibleBottomMargin = 1u << 5;
}  // namespace Autoresizing

// The frame a view with `mask` gets when its superview's bounds size goes from `oldSize` to `newSize`.
// Along each axis the change is shared among the flexible parts (margin, size, margin) in proportion to
// their current lengths, or equally when those lengths add up to nothing.
Rect autoresizedFrame(const Rect& frame, AutoresizingMask mask, Size oldSize, Size newSize);

}  // namespace ui
