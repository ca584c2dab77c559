/*
 * Runs the state machine behind a gesture. Touches come in through receive(), which passes them to
 * the touch handlers; these move the state through setState(), where a recognition is first
 * checked against the delegate and the rivals on the same touches, then settles those rivals and
 * the view's touches, and last sends the actions. A finished gesture keeps its end state until the
 * last of its touches has gone, when finishIfIdle() makes it Possible again.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

bool isActive(GestureRecognizer::State s) {
    using S = GestureRecognizer::State;
    return s == S::Possible || s == S::Began || s == S::Changed;
}

bool isTerminal(GestureRecognizer::State s) {
    using S = GestureRecognizer::State;
    return s == S::Ended || s == S::Cancelled || s == S::Failed;
}

}  // namespace

std::shared_ptr<View> GestureRecognizer::view() const {
    return view_ ? view_->weak_from_this().lock() : nullptr;
}

// Sets the state directly instead of through setState(), because the reset must happen now, even
// with touches still down. The actions run before the touches are cleared, so they see Cancelled
// and can still ask where the gesture is.
void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled) return;
    auto self = shared_from_this();
    if (state_ == State::Began || state_ == State::Changed) {
        state_ = State::Cancelled;
        sendActions();
    }
    touches_.clear();
    state_ = State::Possible;
    reset();
}

void GestureRecognizer::addTarget(std::weak_ptr<const void> target, Action action) {
    // A target given as nothing at all never expires: the action always runs.
    const void* identity = target.lock().get();
    targets_.push_back({std::move(target), identity, std::move(action)});
}

// Passing null removes the actions that were added without a target, since their identity is null
// too.
void GestureRecognizer::removeTarget(const void* target) {
    std::erase_if(targets_, [target](const Target& t) { return t.identity == target; });
}

Point GestureRecognizer::locationInView(const View* view) const {
    if (touches_.empty()) {
        auto window = window_.lock();
        return view ? view->convertPointFrom(lastLocation_, window.get()) : lastLocation_;
    }
    Point sum;
    for (auto& touch : touches_) {
        Point p = touch->locationInView(view);
        sum = {sum.x + p.x, sum.y + p.y};
    }
    // The centre is the plain mean: touches at (10, 20) and (30, 40) give (20, 30).
    float n = float(touches_.size());
    return {sum.x / n, sum.y / n};
}

void GestureRecognizer::touchesCancelled(const TouchSet&) {
    if (state_ == State::Began || state_ == State::Changed) {
        setState(State::Cancelled);
    } else if (state_ == State::Possible) {
        setState(State::Failed);
    }
}

void GestureRecognizer::setState(State state) {
    auto self = shared_from_this();
    if (state == state_) {
        if (state == State::Changed) sendActions();
        return;
    }
    State old = state_;
    // Only leaving Possible for Began or Ended is a recognition: a discrete gesture going straight
    // to Ended is checked by canRecognize(), while one going from Changed to Ended is not checked
    // again.
    bool recognizing = old == State::Possible && (state == State::Began || state == Recognized);
    if (recognizing && !canRecognize()) state = State::Failed;
    state_ = state;
    if (recognizing && state != State::Failed) didRecognize();
    if (state == State::Began || state == State::Changed || state == State::Ended ||
        (state == State::Cancelled && old != State::Possible)) {
        sendActions();
    }
    finishIfIdle();
}

void GestureRecognizer::receive(const std::shared_ptr<Touch>& touch) {
    auto self = shared_from_this();
    if (!enabled_) return;
    if (touch->window_.lock()) window_ = touch->window_;
    TouchSet one{touch};
    bool active = isActive(state_);
    switch (touch->phase_) {
        case TouchPhase::Began:
            touches_.push_back(touch);
            lastLocation_ = touch->location_;
            if (active) touchesBegan(one);
            return;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            lastLocation_ = touch->location_;
            if (active) touchesMoved(one);
            return;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            lastLocation_ = touch->location_;
            if (active) {
                if (touch->phase_ == TouchPhase::Ended) {
                    touchesEnded(one);
                } else {
                    touchesCancelled(one);
                }
            }
            // Removed only after the handlers, so that locationInView() still counts the lifted
            // touch during the actions, and a state that ended there returns to Possible just
            // below, not midway.
            std::erase(touches_, touch);
            finishIfIdle();
            return;
    }
}

bool GestureRecognizer::canRecognize() {
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) return false;
    for (auto& rival : rivals()) {
        // Only a rival already in Began or Changed blocks; one still in Possible is failed later
        // by didRecognize().
        bool recognizing = rival->state_ == State::Began || rival->state_ == State::Changed;
        if (recognizing && !mayRecognizeWith(*rival)) return false;
    }
    return true;
}

void GestureRecognizer::didRecognize() {
    for (auto& rival : rivals()) {
        if (mayRecognizeWith(*rival)) continue;
        if (rival->state_ == State::Possible) {
            rival->state_ = State::Failed;
            rival->finishIfIdle();
        } else if (rival->state_ == State::Began || rival->state_ == State::Changed) {
            rival->state_ = State::Cancelled;
            rival->sendActions();
            rival->finishIfIdle();
        }
    }
    if (!cancelsTouchesInView_) return;
    auto touches = touches_;
    for (auto& touch : touches) {
        if (touch->cancelledForView_) continue;
        // Marked first, so that another recogniser of the same touch does not cancel it for the
        // view a second time.
        touch->cancelledForView_ = true;
        auto view = touch->view_;
        if (view && touch->viewSawBegan_) view->touchesCancelled({touch});
    }
}

void GestureRecognizer::sendActions() {
    auto self = shared_from_this();
    // Works on a copy, as an action may add or remove targets; one removed midway still runs in
    // this round if its target is alive.
    auto targets = targets_;
    for (auto& t : targets) {
        if (!t.identity) {
            t.action(*this);
        } else if (auto alive = t.target.lock()) {
            t.action(*this);
        }
    }
}

void GestureRecognizer::finishIfIdle() {
    if (!touches_.empty() || !isTerminal(state_)) return;
    state_ = State::Possible;
    reset();
}

std::vector<std::shared_ptr<GestureRecognizer>> GestureRecognizer::rivals() const {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    for (auto& touch : touches_) {
        for (auto& r : touch->recognizers_) {
            if (r.get() != this && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
        }
    }
    return out;
}

// One delegate's yes is enough, whichever side it is on; with no delegate the two exclude each
// other.
bool GestureRecognizer::mayRecognizeWith(GestureRecognizer& other) {
    if (auto d = delegate(); d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other)) return true;
    auto d = other.delegate();
    return d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this);
}

}  // namespace ui
