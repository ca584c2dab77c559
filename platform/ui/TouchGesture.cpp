/*
 * Turns taps, drags and pinches into lists of steps, each timed by its pause after the step
 * before, so nothing here reads a clock or sends a touch. line() makes evenly spaced points for
 * drag() to follow. pinch() also uses it, with the distance between the fingers in place of a
 * position.
 */
#include "platform/ui/TouchGesture.h"

#include "platform/ui/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

TouchGesture TouchGesture::tap(Point point, int taps) {
    TouchGesture g;
    for (int i = 0; i < taps; ++i) {
        // Two taps at one point give the pauses 0, 0.05, 0.05 and 0.05 s.
        g.add(i > 0 ? kTouchDuration : 0, TouchPhase::Began, point);
        g.add(kTouchDuration, TouchPhase::Ended, point);
    }
    return g;
}

TouchGesture TouchGesture::drag(const std::vector<Point>& path, Point releaseVelocity) {
    TouchGesture g;
    if (path.empty()) return g;
    g.add(0, TouchPhase::Began, path.front());
    for (std::size_t i = 1; i < path.size(); ++i) g.add(kMoveInterval, TouchPhase::Moved, path[i]);
    // Rest until the earlier moves fall out of the velocity measurement, then the release step.
    Point last = path.back();
    g.add(PanGestureRecognizer::kVelocityWindow + kMoveInterval, TouchPhase::Moved, last);
    // At 600 points per second the lift lands 10 points past the last point, as the step takes
    // 1/60 s.
    Point lift{last.x + releaseVelocity.x * float(kMoveInterval), last.y + releaseVelocity.y * float(kMoveInterval)};
    g.add(kMoveInterval, TouchPhase::Ended, lift);
    return g;
}

std::vector<Point> TouchGesture::line(Point from, Point to, core::TimeInterval seconds) {
    // At least one move, so the division below is never by zero: 0.5 s gives 30 moves and 31
    // points.
    const int moves = std::max(1, int(std::lround(seconds / kMoveInterval)));
    std::vector<Point> path;
    for (int i = 0; i <= moves; ++i) {
        float t = float(i) / float(moves);
        path.push_back({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    return path;
}

std::array<TouchGesture, 2> TouchGesture::pinch(Point centre, float from, float to, core::TimeInterval seconds) {
    std::array<TouchGesture, 2> fingers;
    const std::vector<Point> spread = line({from, 0}, {to, 0}, seconds);  // the distance, along x
    for (int side = 0; side < 2; ++side) {
        TouchGesture& g = fingers[std::size_t(side)];
        const float sign = side == 0 ? -1.0f : 1.0f;
        // Each finger takes half the distance: 40 points around x 100 puts them at 80 and 120.
        auto at = [&](float distance) { return Point{centre.x + sign * distance / 2, centre.y}; };
        g.add(0, TouchPhase::Began, at(spread.front().x));
        for (std::size_t i = 1; i < spread.size(); ++i) g.add(kMoveInterval, TouchPhase::Moved, at(spread[i].x));
        g.add(PanGestureRecognizer::kVelocityWindow + kMoveInterval, TouchPhase::Moved, at(to));
        g.add(kMoveInterval * (side + 1), TouchPhase::Ended, at(to));
    }
    return fingers;
}

}  // namespace ui
