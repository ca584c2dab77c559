#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>

union SDL_Event;

namespace ui::detail {

// Turns SDL's input events into the window's: the left mouse button and every finger on a touch screen
// are touches, the wheel and a trackpad's two-finger scrolling drag the scroll view under the pointer,
// with Ctrl held the wheel pinches the zoomable scroll view under it, typed text goes to the window's
// first responder.
class SdlInput {
public:
    // Points scrolled by one line of a mouse wheel.
    static constexpr float kWheelLine = 40;
    // A wheel drag ends after this long without a wheel event, with the speed of its last moves.
    static constexpr core::TimeInterval kWheelRest = 0.05;
    // Each line of the wheel with Ctrl held zooms by this factor, about the pointer. A wheel pinch ends
    // when Ctrl is let go, or after this long without a wheel event (a mouse wheel's clicks come further
    // apart than a trackpad's steps).
    static constexpr float kWheelZoomPerLine = 1.1f;
    static constexpr core::TimeInterval kWheelPinchRest = 0.3;
    static constexpr int kMouseTouch = 0;

    enum class Outcome { None, Close, Expose };

    // `scale` is window pixels per point; `size` the window in points (touch-screen positions come as
    // fractions of it).
    SdlInput(std::shared_ptr<Window> window, float scale, Size size);
    ~SdlInput();

    Outcome handle(const SDL_Event& event);
    // When a wheel drag or pinch comes to rest unless the wheel turns again: the time to call
    // restWheel(); none while neither goes on.
    std::optional<core::TimeInterval> wheelRestDate() const;
    // Ends a wheel drag or pinch that has come to rest by `now`.
    void restWheel(core::TimeInterval now);

private:
    struct WheelDrag {
        std::weak_ptr<ScrollView> scroll;
        Point finger;
        std::deque<std::pair<core::TimeInterval, Point>> samples;
    };

    struct WheelPinch {
        std::weak_ptr<ScrollView> scroll;
        float scale = 1;
        core::TimeInterval last = 0;
    };

    Point fromPixels(float x, float y) const { return {x / scale_, y / scale_}; }
    void wheel(Point at, float dx, float dy);
    void endWheel();
    bool ctrlHeld() const;
    void pinchWheel(Point at, float lines);
    void endPinchWheel();
    void cancelTouches();

    std::shared_ptr<Window> window_;
    float scale_;
    Size size_;
    bool mouseDown_ = false;
    Point mouseAt_;
    struct Finger {
        int id;
        Point at;
    };
    std::map<std::int64_t, Finger> fingers_;  // by SDL's finger id
    int nextFinger_ = 1;
    std::unique_ptr<WheelDrag> wheel_;
    std::unique_ptr<WheelPinch> pinch_;
    bool ctrlDown_ = false;
};

}  // namespace ui::detail
