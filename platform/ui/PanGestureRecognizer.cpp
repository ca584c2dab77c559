#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <cmath>

namespace ui {

Point PanGestureRecognizer::translationInView(const View*) const {
    return {current_.x - start_.x, current_.y - start_.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View*) {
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

void PanGestureRecognizer::addSample(const Touch& touch) {
    current_ = touch.locationInWindow();
    samples_.push_back({touch.timestamp(), current_});
    // A finger that rested before lifting keeps only its last sample, so it throws nothing.
    while (samples_.front().time < touch.timestamp() - kVelocityWindow) samples_.pop_front();
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches) {
    if (this->touches().size() > 1) return;  // later fingers do not restart the pan
    samples_.clear();
    addSample(*touches.front());
    start_ = current_;
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches) {
    addSample(*touches.front());
    if (state() == State::Possible) {
        if (std::hypot(current_.x - start_.x, current_.y - start_.y) <= kHysteresis) return;
        setState(mayBegin() ? State::Began : State::Failed);
        return;
    }
    setState(State::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches) {
    addSample(*touches.front());
    if (this->touches().size() > 1) return;
    setState(state() == State::Possible ? State::Failed : State::Ended);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet& touches) {
    if (this->touches().size() > 1) return;
    GestureRecognizer::touchesCancelled(touches);
}

void PanGestureRecognizer::reset() { samples_.clear(); }

}  // namespace ui
