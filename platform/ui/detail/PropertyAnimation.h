#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <variant>

namespace ui::detail {

class AnimationTransaction;

enum class AnimatedProperty { Frame, Bounds, Alpha, BackgroundColor };

using AnimatedValue = std::variant<Rect, float, Color>;

// One property of one view on its way from `from` to `to`; the view's model value is already `to`.
struct PropertyAnimation {
    AnimatedProperty property;
    AnimatedValue from, to;
    std::shared_ptr<AnimationTransaction> transaction;
};

// The value `fraction` of the way from `from` to `to` (both of the same kind).
AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, float fraction);

}  // namespace ui::detail
