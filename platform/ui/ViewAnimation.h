#pragma once

#include "platform/core/Clock.h"

namespace ui {

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

struct AnimationOptions {
    core::TimeInterval delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    // Views under a block animation take no touches until it ends, unless this is set.
    bool allowUserInteraction = false;
};

// The animated fraction at `progress` (0 to 1) of the time, on the platform's timing curves.
float timingCurveValue(AnimationCurve curve, float progress);

}  // namespace ui
