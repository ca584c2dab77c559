#pragma once

#include "platform/core/Device.h"

namespace ui {

// The interface's orientations are the status bar's (1 and 2 portrait, 3 and 4 landscape).
using InterfaceOrientation = core::Device::Orientation;

// A set of orientations, one bit per orientation at the bit of its number, as the platform's masks.
using InterfaceOrientationMask = unsigned;

namespace OrientationMask {
inline constexpr InterfaceOrientationMask Portrait = 1u << 1;
inline constexpr InterfaceOrientationMask PortraitUpsideDown = 1u << 2;
inline constexpr InterfaceOrientationMask LandscapeRight = 1u << 3;
inline constexpr InterfaceOrientationMask LandscapeLeft = 1u << 4;
inline constexpr InterfaceOrientationMask Landscape = LandscapeLeft | LandscapeRight;
inline constexpr InterfaceOrientationMask AllButUpsideDown = Portrait | Landscape;
inline constexpr InterfaceOrientationMask All = AllButUpsideDown | PortraitUpsideDown;
}  // namespace OrientationMask

constexpr InterfaceOrientationMask maskOf(InterfaceOrientation orientation) {
    return 1u << unsigned(orientation);
}

constexpr bool maskContains(InterfaceOrientationMask mask, InterfaceOrientation orientation) {
    return (mask & maskOf(orientation)) != 0;
}

}  // namespace ui
