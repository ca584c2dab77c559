#include "platform/ui/Control.h"

#include "platform/ui/Touch.h"

#include <algorithm>

namespace ui {

Control::Control(const Rect& frame) : View(frame) {}

void Control::describeContent(std::string& out) const {
    if (selected_) out += " selected";
    if (highlighted_) out += " highlighted";
    if (!enabled_) out += " disabled";
}

ControlState Control::state() const {
    ControlState s = ControlState::Normal;
    if (highlighted_) s = s | ControlState::Highlighted;
    if (!enabled_) s = s | ControlState::Disabled;
    if (selected_) s = s | ControlState::Selected;
    return s;
}

void Control::changeFlag(bool& flag, bool value) {
    if (flag == value) return;
    flag = value;
    setNeedsDisplay();
    stateDidChange();
}

void Control::setEnabled(bool enabled) {
    // A control turned off in the middle of a touch lets the touch go, as if it had been cancelled.
    if (!enabled && tracking_) {
        finishTracking();
        cancelTracking();
    }
    changeFlag(enabled_, enabled);
}

void Control::setSelected(bool selected) { changeFlag(selected_, selected); }

void Control::setHighlighted(bool highlighted) { changeFlag(highlighted_, highlighted); }

// --- targets

void Control::addTarget(std::weak_ptr<const void> target, Action action, ControlEvent events) {
    if (!action || !any(events)) return;
    const void* identity = target.lock().get();
    entries_.push_back({nextEntryId_++, std::move(target), identity, std::move(action), events});
}

void Control::removeTarget(const void* target, ControlEvent events) {
    for (auto& e : entries_) {
        if (e.identity == target) e.events = ControlEvent(unsigned(e.events) & ~unsigned(events));
    }
    std::erase_if(entries_, [](const Entry& e) { return !any(e.events); });
}

ControlEvent Control::allControlEvents() const {
    ControlEvent all = ControlEvent::None;
    for (auto& e : entries_) all = all | e.events;
    return all;
}

void Control::sendActionsForControlEvents(ControlEvent events) {
    // An action may drop the last other reference to this control (a tap that pops the screen owning it).
    auto keepAlive = weak_from_this().lock();
    std::vector<std::uint64_t> due;
    for (auto& e : entries_) {
        if (any(e.events & events)) due.push_back(e.id);
    }
    for (std::uint64_t id : due) {
        // Looked up again each time: an earlier action may have removed this one, or added others.
        auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == entries_.end() || !any(it->events & events)) continue;
        std::shared_ptr<const void> target = it->target.lock();
        if (it->identity && !target) continue;
        Action action = it->action;  // a copy: the entry may go while the action runs
        action(*this);
    }
    std::erase_if(entries_, [](const Entry& e) { return e.identity && e.target.expired(); });
}

// --- tracking

bool Control::isInsideForTracking(Point point) const {
    Rect b = bounds();
    Rect slop{b.x() - kTouchSlop, b.y() - kTouchSlop, b.width() + 2 * kTouchSlop, b.height() + 2 * kTouchSlop};
    return slop.contains(point);
}

const Touch* Control::trackedIn(const TouchSet& touches) const {
    if (!tracking_) return nullptr;
    auto tracked = trackingTouch_.lock();
    for (auto& t : touches) {
        if (t == tracked) return t.get();
    }
    return nullptr;
}

void Control::finishTracking() {
    tracking_ = false;
    touchInside_ = false;
    trackingTouch_.reset();
    setHighlighted(false);
}

void Control::touchesBegan(const TouchSet& touches) {
    // A disabled control passes its touches on, so that what lies under it (a table row) gets them.
    if (!enabled_) return View::touchesBegan(touches);
    if (tracking_ && trackingTouch_.expired()) finishTracking();  // its touch went without an end
    if (tracking_ || touches.empty()) return;  // one finger at a time
    auto keepAlive = weak_from_this().lock();
    const auto& touch = touches.front();
    if (!beginTracking(*touch)) return;
    trackingTouch_ = touch;
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    ControlEvent events = ControlEvent::TouchDown;
    if (touch->tapCount() > 1) events = events | ControlEvent::TouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches) {
    const Touch* touch = trackedIn(touches);
    if (!touch) {
        if (!enabled_) View::touchesMoved(touches);
        return;
    }
    auto keepAlive = weak_from_this().lock();
    bool wasInside = touchInside_;
    touchInside_ = isInsideForTracking(touch->locationInView(this));
    if (!continueTracking(*touch)) {
        finishTracking();
        return;
    }
    setHighlighted(touchInside_);
    ControlEvent events = touchInside_ ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    if (touchInside_ != wasInside) {
        events = events | (touchInside_ ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit);
    }
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches) {
    const Touch* touch = trackedIn(touches);
    if (!touch) {
        if (!enabled_) View::touchesEnded(touches);
        return;
    }
    auto keepAlive = weak_from_this().lock();
    bool inside = isInsideForTracking(touch->locationInView(this));
    endTracking(*touch);
    // Back to normal before the actions run, so that they see (and may change) the state at rest.
    finishTracking();
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches) {
    if (!trackedIn(touches)) {
        if (!enabled_) View::touchesCancelled(touches);
        return;
    }
    auto keepAlive = weak_from_this().lock();
    cancelTracking();
    finishTracking();
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace ui
