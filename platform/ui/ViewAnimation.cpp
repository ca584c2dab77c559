#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// A cubic Bézier from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2), evaluated at x.
float bezier(float x1, float y1, float x2, float y2, float x) {
    auto at = [](float a, float b, float t) {
        float u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    auto slope = [](float a, float b, float t) {
        float u = 1 - t;
        return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
    };
    float t = x;
    for (int i = 0; i < 8; ++i) {  // Newton's method; the curves here are monotonic in x
        float err = at(x1, x2, t) - x, d = slope(x1, x2, t);
        if (std::fabs(err) < 1e-6f) break;
        if (std::fabs(d) < 1e-6f) break;
        t = std::clamp(t - err / d, 0.0f, 1.0f);
    }
    float lo = 0, hi = 1;  // bisection finishes what Newton could not
    for (int i = 0; i < 30 && std::fabs(at(x1, x2, t) - x) >= 1e-6f; ++i) {
        (at(x1, x2, t) < x ? lo : hi) = t;
        t = (lo + hi) / 2;
    }
    return at(y1, y2, t);
}

}  // namespace

float timingCurveValue(AnimationCurve curve, float progress) {
    float p = std::clamp(progress, 0.0f, 1.0f);
    if (p == 0 || p == 1) return p;
    switch (curve) {
        case AnimationCurve::EaseInOut: return bezier(0.42f, 0, 0.58f, 1, p);
        case AnimationCurve::EaseIn: return bezier(0.42f, 0, 1, 1, p);
        case AnimationCurve::EaseOut: return bezier(0, 0, 0.58f, 1, p);
        case AnimationCurve::Linear: break;
    }
    return p;
}

}  // namespace ui
