/*
 * Measures each move from the point and time of the first touch, and either recognises the swipe,
 * fails it or waits for more movement.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <cmath>

namespace ui {

void SwipeGestureRecognizer::touchesBegan(const TouchSet& touches) {
    if (this->touches().size() > 1) {
        setState(State::Failed);
        return;
    }
    start_ = touches.front()->locationInWindow();
    startTime_ = touches.front()->timestamp();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet& touches) {
    const Touch& touch = *touches.front();
    // Tested before the distance, so a move that comes too late fails however far it went.
    if (touch.timestamp() - startTime_ > kMaximumDuration) {
        setState(State::Failed);
        return;
    }
    Point p = touch.locationInWindow();
    float dx = p.x - start_.x, dy = p.y - start_.y;
    struct Way {
        Direction direction;
        float along, across;
    };
    // The window's y grows downwards, so up takes the negated dy.
    const Way ways[] = {{Right, dx, dy}, {Left, -dx, dy}, {Up, -dy, dx}, {Down, dy, dx}};
    bool anyFar = false;
    for (auto& way : ways) {
        if (way.along < kMinimumDistance) continue;
        anyFar = true;
        // With dx 60, a dy of 30 still passes as Right and 31 does not. A move of 60 by 60 is far
        // enough both ways but too slanted for either, and fails.
        if ((direction_ & way.direction) && std::fabs(way.across) <= way.along / 2) {
            setState(Recognized);
            return;
        }
    }
    if (anyFar) setState(State::Failed);  // far enough, but the wrong way
}

// Recognition comes while the finger moves, so a lift without it means no swipe.
void SwipeGestureRecognizer::touchesEnded(const TouchSet&) { setState(State::Failed); }

}  // namespace ui
