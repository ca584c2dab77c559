#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

#include <array>
#include <vector>

namespace ui {

// What one finger does in a gesture as a person makes it: its touches in window coordinates, each
// after a pause from the one before; a pinch is two of them played side by side. The test driver plays a gesture on the manual clock and the script
// player on the real one, both into Window::handleTouch, so both make the same touches.
class TouchGesture {
public:
    // Between a finger's touch-down and lift-off, and between the taps of a multiple tap.
    static constexpr core::TimeInterval kTouchDuration = 0.05;
    // Between the moves of a drag: the display's frame rate.
    static constexpr core::TimeInterval kMoveInterval = 1.0 / 60;

    struct Step {
        core::TimeInterval after;  // seconds since the step before (since the start for the first)
        TouchPhase phase;
        Point location;
    };

    // `taps` quick taps at `point`.
    static TouchGesture tap(Point point, int taps = 1);
    // A finger down at the path's first point, moving through the others one kMoveInterval apart, and
    // lifted with `releaseVelocity` (points per second): it rests long enough for the velocity to be
    // measured afresh, then moves one interval at that velocity and lifts.
    static TouchGesture drag(const std::vector<Point>& path, Point releaseVelocity = {});
    // The points of a straight drag from `from` to `to` taking about `seconds`, one a move interval.
    static std::vector<Point> line(Point from, Point to, core::TimeInterval seconds);
    // Two fingers side by side, level, centred on `centre`: both down `from` points apart, moving apart
    // or together to `to` points over about `seconds`, at rest for a moment, then lifted, the left one a
    // move interval before the right one. Their steps fall at the same times.
    static std::array<TouchGesture, 2> pinch(Point centre, float from, float to, core::TimeInterval seconds);

    const std::vector<Step>& steps() const { return steps_; }

private:
    void add(core::TimeInterval after, TouchPhase phase, Point location) { steps_.push_back({after, phase, location}); }

    std::vector<Step> steps_;
};

}  // namespace ui
