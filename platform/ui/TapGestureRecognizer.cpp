/*
 * Counts taps across touch sequences and ends in Recognized or Failed. fingers_ describes the tap
 * in progress and returns to 0 when it ends, while taps_ lasts until reset. Between taps a delayed
 * call on the main run loop fails the gesture unless a new touch cancels it first.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace ui {

namespace {

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void TapGestureRecognizer::touchesBegan(const TouchSet& touches) {
    cancelWait();
    Point where = touches.front()->locationInWindow();
    if (fingers_ == 0) {
        tapStart_ = where;
        if (taps_ == 0) {
            firstTapStart_ = where;
        } else if (distance(where, firstTapStart_) > Window::kMultiTapDistance) {
            setState(State::Failed);
            return;
        }
    }
    // Keeps the peak, since fingers may land one by one: a two-finger tap may count 1, then 2.
    fingers_ = std::max(fingers_, this->touches().size());
    if (fingers_ > std::size_t(touchesRequired_)) setState(State::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches) {
    if (distance(touches.front()->locationInWindow(), tapStart_) > kAllowableMovement) setState(State::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches) {
    if (distance(touches.front()->locationInWindow(), tapStart_) > kAllowableMovement) {
        setState(State::Failed);
        return;
    }
    if (this->touches().size() > 1) return;  // the tap ends with its last finger
    if (fingers_ != std::size_t(touchesRequired_)) {
        setState(State::Failed);
        return;
    }
    // Makes the next touch count as the start of a new tap.
    fingers_ = 0;
    if (++taps_ >= tapsRequired_) {
        setState(Recognized);
        return;
    }
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // The delayed call fails the gesture only if no tap was added since and it is still undecided;
    // the weak pointer covers a recognizer that is already gone.
    int tapsSoFar = taps_;
    core::RunLoop::main().performAfter(Window::kMultiTapInterval, weak, [weak, tapsSoFar] {
        auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
        if (self && self->taps_ == tapsSoFar && self->state() == State::Possible) self->setState(State::Failed);
    });
}

void TapGestureRecognizer::reset() {
    cancelWait();
    taps_ = 0;
    fingers_ = 0;
}

// The cast gives the base pointer type under which touchesEnded scheduled the wait.
void TapGestureRecognizer::cancelWait() {
    core::RunLoop::main().cancelPerforms(static_cast<const GestureRecognizer*>(this));
}

}  // namespace ui
