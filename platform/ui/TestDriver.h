#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/TouchGesture.h"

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
    static constexpr core::TimeInterval kTouchDuration = TouchGesture::kTouchDuration;
    static constexpr core::TimeInterval kMoveInterval = TouchGesture::kMoveInterval;

    // Screenshots at the window's frame size and `scale` (0: the device's).
    explicit TestDriver(std::shared_ptr<Window> window, float scale = 0);
    ~TestDriver();

    Window& window() const { return *window_; }
    HeadlessDisplay& display() { return display_; }

    // `taps` quick taps at `point` (TouchGesture::tap), in the coordinates of `view` (nullptr: the window's).
    void tap(const View* view, Point point, int taps = 1);
    void doubleTap(const View* view, Point point) { tap(view, point, 2); }
    // TouchGesture::drag along a path in the coordinates `view` has when the drag begins (nullptr: the
    // window's); `releaseVelocity` in window axes.
    void drag(const View* view, const std::vector<Point>& path, Point releaseVelocity = {});
    // TouchGesture::pinch about `centre` in the coordinates of `view` (nullptr: the window's).
    void pinch(const View* view, Point centre, float from, float to, core::TimeInterval seconds);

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
    // One finger of its own for each gesture, played side by side, the clock moving between their steps
    // (steps at the same time in the order of the gestures).
    void play(const std::vector<TouchGesture>& gestures);

    std::shared_ptr<Window> window_;
    HeadlessDisplay display_;
    int nextFinger_ = 1;
};

}  // namespace ui
