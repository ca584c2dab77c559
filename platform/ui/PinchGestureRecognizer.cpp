/*
 * Reports the distance between the first two entries of touches() as a ratio to their distance
 * when the pinch began. startDistance_ matters only while the state is Possible, to measure the
 * hysteresis; from then on beganDistance_ is the divisor.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <cmath>

namespace ui {

bool PinchGestureRecognizer::isOneOfThePair(const Touch& touch) const {
    const TouchSet& all = touches();
    return all.size() >= 2 && (all[0].get() == &touch || all[1].get() == &touch);
}

float PinchGestureRecognizer::pairDistance() const {
    Point a = touches()[0]->locationInWindow(), b = touches()[1]->locationInWindow();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&) {
    if (touches().size() == 2) startDistance_ = pairDistance();
}

void PinchGestureRecognizer::touchesMoved(const TouchSet& moved) {
    if (!isOneOfThePair(*moved.front())) return;
    const float distance = pairDistance();
    if (state() == State::Possible) {
        if (startDistance_ < 0) startDistance_ = distance;  // the pair formed when an earlier finger lifted
        if (std::abs(distance - startDistance_) <= kHysteresis) return;
        // Fingers on one point have no scale to measure; they wait for a distance.
        if (distance <= 0) return;
        // Scale counts from this distance, not from startDistance_, so it starts at 1 without a
        // jump: fingers that land 100 apart, begin at 106 and spread to 212 give 2.
        beganDistance_ = distance;
        scale_ = 1;
        setState(State::Began);
        return;
    }
    scale_ = distance / beganDistance_;
    setState(State::Changed);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet& ended) {
    if (touches().size() <= 1) {
        // Past Possible there is nothing to do: the pair's first lift has already ended the pinch.
        if (state() == State::Possible) setState(State::Failed);
        return;
    }
    if (!isOneOfThePair(*ended.front())) return;
    if (state() == State::Possible) {
        startDistance_ = -1;  // the next pair measures afresh
        return;
    }
    setState(State::Ended);
}

void PinchGestureRecognizer::reset() {
    // scale_ is left as it is, so the last pinch's result can still be read.
    startDistance_ = -1;
    beganDistance_ = 0;
}

}  // namespace ui
