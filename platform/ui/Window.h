#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <map>
#include <optional>
#include <set>

namespace ui {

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

    // Where keyboard input goes; not kept alive by the window.
    std::shared_ptr<Responder> firstResponder() const { return firstResponder_.lock(); }
    void setFirstResponder(std::weak_ptr<Responder> responder) { firstResponder_ = std::move(responder); }

private:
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
};

}  // namespace ui
