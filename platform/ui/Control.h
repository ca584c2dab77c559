#pragma once

#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace ui {

// A control's state: normal, or any mix of the flags; the platform's bit values.
enum class ControlState : unsigned { Normal = 0, Highlighted = 1u << 0, Disabled = 1u << 1, Selected = 1u << 2 };

// What a control reports to its targets; the platform's bit values.
enum class ControlEvent : unsigned {
    None = 0,
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,  // a touch down with a tap count above one
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x0fffu,
    AllEvents = 0xffffffffu,
};

constexpr ControlState operator|(ControlState a, ControlState b) { return ControlState(unsigned(a) | unsigned(b)); }
constexpr ControlState operator&(ControlState a, ControlState b) { return ControlState(unsigned(a) & unsigned(b)); }
constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) { return ControlEvent(unsigned(a) | unsigned(b)); }
constexpr ControlEvent operator&(ControlEvent a, ControlEvent b) { return ControlEvent(unsigned(a) & unsigned(b)); }
constexpr bool any(ControlState s) { return s != ControlState::Normal; }
constexpr bool any(ControlEvent e) { return e != ControlEvent::None; }

// A view that tracks one touch at a time and reports what the finger does as control events to its
// targets. Targets are weak: an action runs only while its target lives, and is dropped once it is gone.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    // A touch counts as inside while it is within this distance of the bounds, as the platform's fingers.
    static constexpr float kTouchSlop = 70;

    explicit Control(const Rect& frame = {});
    std::string_view className() const override { return "Control"; }

    ControlState state() const;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // A target given as nothing at all never expires: the action always runs.
    void addTarget(std::weak_ptr<const void> target, Action action, ControlEvent events);
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(), ControlEvent events) {
        std::weak_ptr<T> weak = target;
        addTarget(weak, [weak, method](Control&) {
            if (auto t = weak.lock()) (t.get()->*method)();
        }, events);
    }
    // The sender arrives as the class the method asks for (a Button&, a Control&); an action of a
    // control of another class is not called.
    template <class T, class Sender>
        requires std::is_base_of_v<Control, Sender>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(Sender&), ControlEvent events) {
        std::weak_ptr<T> weak = target;
        addTarget(weak, [weak, method](Control& sender) {
            auto* typed = dynamic_cast<Sender*>(&sender);
            if (auto t = weak.lock(); t && typed) (t.get()->*method)(*typed);
        }, events);
    }
    // Takes `events` from every action of the target (nullptr: of the actions added without a target);
    // an action left with no events is dropped. A removed action is not called, even when it is removed
    // while the control is sending.
    void removeTarget(const void* target, ControlEvent events = ControlEvent::AllEvents);
    ControlEvent allControlEvents() const;

    // Runs the actions registered for any of `events`, in the order they were added. The control stays
    // alive until they have run, whatever they do with it.
    void sendActionsForControlEvents(ControlEvent events);

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

protected:
    void describeContent(std::string& out) const override;  // selected, highlighted, disabled
    // Tracking hooks for subclasses, around the events above; answering false from beginTracking lets
    // the touch go untracked.
    virtual bool beginTracking(const Touch& touch) { (void)touch; return true; }
    virtual bool continueTracking(const Touch& touch) { (void)touch; return true; }
    virtual void endTracking(const Touch& touch) { (void)touch; }
    virtual void cancelTracking() {}
    // After any change of the enabled, selected or highlighted flag.
    virtual void stateDidChange() {}
    // Whether a point (in this view's coordinates) counts as inside for tracking.
    bool isInsideForTracking(Point point) const;

private:
    struct Entry {
        std::uint64_t id;
        std::weak_ptr<const void> target;
        const void* identity;
        Action action;
        ControlEvent events;
    };

    void changeFlag(bool& flag, bool value);
    const Touch* trackedIn(const TouchSet& touches) const;
    void finishTracking();

    std::vector<Entry> entries_;
    std::uint64_t nextEntryId_ = 1;
    std::weak_ptr<Touch> trackingTouch_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

}  // namespace ui
