/*
 * Advances a scroll offset in small time steps after start() has set it moving. Each step() call
 * either slows the motion inside the bounds or handles an offset beyond them, by spring or by a
 * stop at the edge. Once done is set, further calls change nothing until the next start().
 */
#include "platform/ui/detail/ScrollAxis.h"

#include <algorithm>
#include <cmath>

namespace ui::detail {

void ScrollAxis::start(float p, float v) {
    position = p;
    velocity = v;
    done = false;
}

void ScrollAxis::step(double seconds, float lo, float hi, float rate, bool bounces) {
    if (done) return;
    // Millisecond sub-steps keep the spring stable and the result independent of the frame rate.
    int n = std::max(1, int(std::ceil(seconds * 1000 - 1e-9)));
    float dt = float(seconds / n);
    float keep = std::pow(rate, dt * 1000);
    auto outside = [&] { return position < lo || position > hi; };
    for (int i = 0; i < n && !done; ++i) {
        if (outside()) {
            float edge = position < lo ? lo : hi;
            if (!bounces) {
                position = edge;
                velocity = 0;
                done = true;
                break;
            }
            // At 10 points past the edge and at rest this is -144 * 10 = -1440, so one millisecond
            // adds -1.44 to the velocity. The position then moves by the updated velocity.
            float a = -kSpring * kSpring * (position - edge) - 2 * kSpring * velocity;
            velocity += a * dt;
            position += velocity * dt;
            if (!outside()) {  // back over the edge: rest there, or carry on into the content
                if (std::fabs(velocity) < kRestSpeed) {
                    position = edge;
                    velocity = 0;
                    done = true;
                }
            } else if (std::fabs(position - edge) < kRestDistance && std::fabs(velocity) < kRestSpeed) {
                position = edge;
                velocity = 0;
                done = true;
            }
        } else {
            velocity *= keep;
            position += velocity * dt;
            // When bouncing, the velocity is kept and the spring takes over in the next sub-step.
            // The slow-speed stop is not tried out here, as it would leave the offset beyond the
            // edge.
            if (outside()) {
                if (!bounces) {
                    position = std::clamp(position, lo, hi);
                    velocity = 0;
                    done = true;
                }
            } else if (std::fabs(velocity) < kStopSpeed) {
                velocity = 0;
                done = true;
            }
        }
    }
}

}  // namespace ui::detail
