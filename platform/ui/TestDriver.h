#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HeadlessDisplay.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// Drives a window as a user would, for tests: touches through Window::handleTouch with the main run
// loop's manual clock moving between them (it switches the loop to a manual clock if it has none), so
// gesture recognisers, tap counts and scroll delegates see the real sequence; screenshots on a headless
// display, compared with reference images.
class TestDriver {
public:
    // Between a finger's touch-down and lift-off, and between the taps of a multiple tap.
    static constexpr core::TimeInterval kTouchDuration = 0.05;
    // Between the moves of a drag: the display's frame rate.
    static constexpr core::TimeInterval kMoveInterval = 1.0 / 60;

    // Screenshots at the window's frame size and `scale` (0: the device's).
    explicit TestDriver(std::shared_ptr<Window> window, float scale = 0);
    ~TestDriver();

    Window& window() const { return *window_; }
    HeadlessDisplay& display() { return display_; }

    // `taps` quick taps at `point`, in the coordinates of `view` (nullptr: the window's).
    void tap(const View* view, Point point, int taps = 1);
    void doubleTap(const View* view, Point point) { tap(view, point, 2); }
    // A finger down at the path's first point, moving through the others one kMoveInterval apart, and
    // lifted with `releaseVelocity` (points per second, window axes): the finger rests long enough for
    // the velocity to be measured afresh, then moves one interval at that velocity and lifts. The path
    // is in the coordinates `view` has when the drag begins (nullptr: the window's).
    void drag(const View* view, const std::vector<Point>& path, Point releaseVelocity = {});

    // Moves the manual clock, firing what falls due.
    void advance(core::TimeInterval seconds);
    // Steps the clock at the frame rate until no animation runs and nothing on screen changes (a
    // deceleration, a scroll animation), at most `bound` seconds; answers whether it settled.
    bool settle(core::TimeInterval bound = 10);
    // Every running animation reaches its end now, completions included.
    void finishAnimations();

    // Renders if anything changed and writes the frame as a PNG.
    bool screenshot(const std::filesystem::path& path);

    struct Tolerance {
        int channel = 16;            // a pixel differs when a channel differs by more than this
        double differingShare = 0.002;  // share of differing pixels still accepted
    };
    struct Comparison {
        bool matches = false;
        int differingPixels = 0;
        int largestDifference = 0;
        std::string message;  // what differed, or that the reference was written anew
    };
    // Compares the present frame with the PNG at `reference` (screenshot() writes one). A mismatch leaves
    // the frame in the system's temporary folder and names it in the message.
    Comparison compareWithReference(const std::filesystem::path& reference, const Tolerance& tolerance);
    Comparison compareWithReference(const std::filesystem::path& reference) { return compareWithReference(reference, {}); }

private:
    Point toWindow(const View* view, Point point) const;

    std::shared_ptr<Window> window_;
    HeadlessDisplay display_;
    int nextFinger_ = 1;
};

}  // namespace ui
