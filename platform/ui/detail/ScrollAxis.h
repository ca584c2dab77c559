#pragma once

namespace ui::detail {

// The free motion of a scroll view's offset along one axis after the finger has let go: exponential
// deceleration inside [lo, hi], and beyond it (when bouncing) a critically damped spring that pulls
// back to the edge; without bouncing the offset stops at the edge.
struct ScrollAxis {
    static constexpr float kSpring = 12;      // the spring's natural frequency, 1/s
    static constexpr float kStopSpeed = 10;   // points per second; slower motion inside stops
    static constexpr float kRestDistance = 0.5f;
    static constexpr float kRestSpeed = 20;   // a spring this close to its edge and this slow has arrived

    float position = 0;
    float velocity = 0;  // points per second
    bool done = true;

    void start(float position, float velocity);
    // `rate` is the fraction of speed kept per millisecond.
    void step(double seconds, float lo, float hi, float rate, bool bounces);
};

}  // namespace ui::detail
