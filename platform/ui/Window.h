#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Key.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ui {

class ViewController;

// The root of a tree on screen, and where touches come in. A touch that goes down is hit-tested once;
// its view and the gesture recognisers of that view and of every view above it then get all of its
// events, the recognisers first.
class Window : public View {
public:
    explicit Window(const Rect& frame = {});
    std::string_view className() const override { return "Window"; }

    // Quick successive taps count up when each begins within this time of the previous one's end
    // and within this distance of it.
    static constexpr core::TimeInterval kMultiTapInterval = 0.35;
    static constexpr float kMultiTapDistance = 44;

    // Input from a display or a test: finger `id` at `location`, in window coordinates.
    void handleTouch(int id, TouchPhase phase, Point location);
    std::size_t activeTouchCount() const { return touches_.size(); }

    // A tap on the status bar: when exactly one visible scroll view in the window scrolls to the top
    // on such taps, it is asked to; answers whether one was.
    bool statusBarTapped();

    // Keyboard input from a display or a script, for the first responder: text as it is composed, in
    // UTF-8; Return and Tab type a line break and a tab, Backspace deletes backward, and Escape is the
    // first responder's cancel (Responder::cancelOperation), or else lets the keyboard go (the window has no
    // first responder after it).
    void handleText(std::string_view text);
    void handleKey(Key key);

    // Where keyboard input goes; not kept alive by the window. The responder that loses the place hears
    // didResignFirstResponder.
    std::shared_ptr<Responder> firstResponder() const { return firstResponder_.lock(); }
    void setFirstResponder(std::weak_ptr<Responder> responder);

    // --- controllers
    // The window keeps its root controller; the root's view becomes the window's first subview, below
    // the status bar (or over the whole window for a full-screen layout). Once the window is visible the
    // old root disappears and the new one appears.
    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Shows the window, makes it the application's key window and brings its root controller on screen.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }
    // Where a controller's view goes in the window.
    Rect frameForController(const ViewController& controller) const;
    // The controllers shown modally over the root, bottom to top.
    std::vector<std::shared_ptr<ViewController>> presentedControllers() const;
    // The root's and the presented controllers' views anew, after the status bar or the orientation
    // changed.
    void layoutControllerViews();

private:
    friend class ViewController;
    void addPresented(const std::shared_ptr<ViewController>& controller);
    void removePresented(const ViewController* controller);

    struct LastTap {
        core::TimeInterval time;
        Point location;
        int count;
        std::weak_ptr<View> view;
    };

    void begin(int id, Point location, core::TimeInterval now);
    void dispatch(const std::shared_ptr<Touch>& touch);

    std::map<int, std::shared_ptr<Touch>> touches_;
    std::set<int> ignored_;  // touches refused because of an exclusive-touch view
    std::optional<LastTap> lastTap_;
    std::weak_ptr<Responder> firstResponder_;
    std::shared_ptr<ViewController> root_;
    std::vector<std::weak_ptr<ViewController>> presented_;
    bool visible_ = false;
};

}  // namespace ui
