/*
 * Follows the mean position of the fingers: current_ is that centre at the latest event, start_
 * the point the translation is counted from, and samples_ the recent centres behind the velocity.
 * Each handler updates these before it calls setState(), so both readings are already fresh when
 * the state changes. While other fingers stay down, one that joins or leaves goes through rebase()
 * and leaves the state alone.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <cmath>

namespace ui {

Point PanGestureRecognizer::translationInView(const View*) const {
    return {current_.x - start_.x, current_.y - start_.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View*) {
    // Moves the start instead of storing an offset: with current_.x at 50, a translation of 0 puts
    // start_.x at 50.
    start_ = {current_.x - translation.x, current_.y - translation.y};
}

Point PanGestureRecognizer::velocityInView(const View*) const {
    if (samples_.size() < 2) return {};
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    double dt = last.time - first.time;
    if (dt <= 0) return {};
    return {float((last.location.x - first.location.x) / dt), float((last.location.y - first.location.y) / dt)};
}

Point PanGestureRecognizer::centre(const Touch* leaving) const {
    Point sum;
    int count = 0;
    for (auto& touch : touches()) {
        if (touch.get() == leaving) continue;
        Point p = touch->locationInWindow();
        sum = {sum.x + p.x, sum.y + p.y};
        ++count;
    }
    // With no finger left to count, the last centre stands and nothing is divided by zero.
    return count ? Point{sum.x / float(count), sum.y / float(count)} : current_;
}

void PanGestureRecognizer::addSample(core::TimeInterval time) {
    // The sample pushed here is inside the window, so the loop below stops before the deque runs
    // empty.
    samples_.push_back({time, current_});
    // A finger that rested before lifting keeps only its last sample, so it throws nothing.
    while (samples_.front().time < time - kVelocityWindow) samples_.pop_front();
}

void PanGestureRecognizer::rebase(core::TimeInterval time, const Touch* leaving) {
    Point from = centre(leaving);
    // Both points shift alike: start 0, current 30 and a new centre of 80 give start 50, still a
    // translation of 30.
    start_ = {start_.x + from.x - current_.x, start_.y + from.y - current_.y};
    current_ = from;
    samples_.clear();
    addSample(time);
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches) {
    if (this->touches().size() > 1) {  // a later finger does not restart the pan
        rebase(touches.front()->timestamp());
        return;
    }
    samples_.clear();
    current_ = start_ = centre();
    addSample(touches.front()->timestamp());
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches) {
    current_ = centre();
    addSample(touches.front()->timestamp());
    if (state() == State::Possible) {
        if (std::hypot(current_.x - start_.x, current_.y - start_.y) <= kHysteresis) return;
        setState(mayBegin() ? State::Began : State::Failed);
        return;
    }
    setState(State::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches) {
    // The lifting finger is still in touches() here, so it has to be left out of the new centre.
    if (this->touches().size() > 1) {
        rebase(touches.front()->timestamp(), touches.front().get());
        return;
    }
    current_ = centre();
    addSample(touches.front()->timestamp());
    setState(state() == State::Possible ? State::Failed : State::Ended);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet& touches) {
    if (this->touches().size() > 1) {
        rebase(touches.front()->timestamp(), touches.front().get());
        return;
    }
    GestureRecognizer::touchesCancelled(touches);
}

void PanGestureRecognizer::reset() { samples_.clear(); }

}  // namespace ui
