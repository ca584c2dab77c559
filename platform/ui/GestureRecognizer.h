#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ui {

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    // Asked once per touch, when it begins on the recogniser's view or inside it; NO keeps the touch
    // from the recogniser for its whole life.
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&, GestureRecognizer&) {
        return false;
    }
};

// Watches the touches that begin on its view or inside it, before the view gets them. When it
// recognises its gesture it sends its actions; the other recognisers of those touches then fail (unless
// a delegate lets both recognise), and with cancelsTouchesInView the view's touches are cancelled.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    // A discrete gesture (a tap, a swipe) goes from Possible straight to Recognized.
    static constexpr State Recognized = State::Ended;
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    virtual std::string_view className() const { return "GestureRecognizer"; }

    State state() const { return state_; }
    std::shared_ptr<View> view() const;
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isEnabled() const { return enabled_; }
    // Turning a recogniser off cancels the gesture it is recognising.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    // The action runs only while the target is alive.
    void addTarget(std::weak_ptr<const void> target, Action action);
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(GestureRecognizer&)) {
        std::weak_ptr<T> weak = target;
        addTarget(weak, [weak, method](GestureRecognizer& r) {
            if (auto t = weak.lock()) (t.get()->*method)(r);
        });
    }
    void removeTarget(const void* target);

    // Where the gesture is: its touches' centre, or where they last were.
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }

protected:
    // The touches of one event that this recogniser receives; subclasses move the state from here.
    virtual void touchesBegan(const TouchSet& touches) { (void)touches; }
    virtual void touchesMoved(const TouchSet& touches) { (void)touches; }
    virtual void touchesEnded(const TouchSet& touches) { (void)touches; }
    virtual void touchesCancelled(const TouchSet& touches);
    // Back to Possible after a gesture: subclasses forget what they tracked.
    virtual void reset() {}
    void setState(State state);
    const TouchSet& touches() const { return touches_; }

private:
    friend class View;
    friend class Window;

    struct Target {
        std::weak_ptr<const void> target;
        const void* identity;
        Action action;
    };

    // From the window: one phase of one touch.
    void receive(const std::shared_ptr<Touch>& touch);
    bool canRecognize();
    void didRecognize();
    void sendActions();
    void finishIfIdle();
    std::vector<std::shared_ptr<GestureRecognizer>> rivals() const;
    bool mayRecognizeWith(GestureRecognizer& other);

    View* view_ = nullptr;  // cleared by the view when it lets go or goes away
    std::weak_ptr<Window> window_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<Target> targets_;
    TouchSet touches_;
    Point lastLocation_;
    State state_ = State::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
};

}  // namespace ui
