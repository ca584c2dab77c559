/*
 * Plays touch gestures into a window against a manually moved clock, and checks the rendered frame
 * against a PNG. The gesture calls convert their points to window coordinates, build TouchGesture
 * values and pass them to play, which merges the steps into one timeline and alternates between
 * moving the clock and delivering touches. The clock belongs to the main run loop, so time moved
 * here also moves for whatever else runs on that loop. Comparison renders through the headless
 * display first, then counts differing pixels.
 */
#include "platform/ui/TestDriver.h"

#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace ui {

namespace fs = std::filesystem;

namespace {

core::RunLoop& manualLoop() {
    core::RunLoop& loop = core::RunLoop::main();
    // A loop that already has a manual clock keeps it, so a second driver does not replace the
    // clock of the first.
    if (!dynamic_cast<core::ManualClock*>(&loop.clock())) loop.useManualClock();
    return loop;
}

float scaleOr(float scale) { return scale > 0 ? scale : float(core::Device::current().mainScreenScale()); }

// Largest gap among the four 8-bit channels: 0x10203040 against 0x10253041 gives gaps of 1, 0, 5
// and 0, so 5.
int channelDifference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int d = std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
        largest = std::max(largest, d);
    }
    return largest;
}

}  // namespace

// The initialisers read window_ rather than the moved-from parameter, so window_ must stay
// declared before display_. The window must not be null, as its frame is read here.
TestDriver::TestDriver(std::shared_ptr<Window> window, float scale)
    : window_(std::move(window)), display_(window_, window_->frame().size, scaleOr(scale)) {
    manualLoop();
}

TestDriver::~TestDriver() = default;

Point TestDriver::toWindow(const View* view, Point point) const {
    return view ? view->convertPointTo(point, nullptr) : point;
}

void TestDriver::tap(const View* view, Point point, int taps) { play({TouchGesture::tap(toWindow(view, point), taps)}); }

void TestDriver::drag(const View* view, const std::vector<Point>& path, Point releaseVelocity) {
    std::vector<Point> points;
    for (Point p : path) points.push_back(toWindow(view, p));  // where the content is now
    play({TouchGesture::drag(points, releaseVelocity)});
}

void TestDriver::pinch(const View* view, Point centre, float from, float to, core::TimeInterval seconds) {
    auto fingers = TouchGesture::pinch(toWindow(view, centre), from, to, seconds);
    play({fingers[0], fingers[1]});
}

void TestDriver::play(const std::vector<TouchGesture>& gestures) {
    struct Due {
        core::TimeInterval at;
        int finger;
        const TouchGesture::Step* step;
    };
    std::vector<Due> due;
    for (std::size_t g = 0; g < gestures.size(); ++g) {
        // A fresh number for each gesture keeps fingers apart, also across successive calls.
        int finger = nextFinger_++;
        core::TimeInterval at = 0;
        // Waits are relative to the step before: 0, 0.1 and 0.1 become the times 0, 0.1 and 0.2.
        for (const TouchGesture::Step& step : gestures[g].steps()) due.push_back({at += step.after, finger, &step});
    }
    // Stability matters within one gesture too: steps with no wait between them share a time and
    // must keep their order.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    core::TimeInterval now = 0;
    for (const Due& d : due) {
        // The clock moves before the touch is delivered, so timers due by then fire first.
        if (d.at > now) advance(d.at - now);
        now = std::max(now, d.at);
        window_->handleTouch(d.finger, d.step->phase, d.step->location);
    }
}

void TestDriver::advance(core::TimeInterval seconds) { manualLoop().advance(seconds); }

// A step counts as quiet when no animation ran before or after it and the change count stood
// still. With a bound of 0 one step is still taken.
bool TestDriver::settle(core::TimeInterval bound) {
    for (core::TimeInterval waited = 0; waited <= bound; waited += kMoveInterval) {
        std::uint64_t before = View::changeCount();
        bool animating = View::animationsRunning();
        advance(kMoveInterval);
        if (!animating && !View::animationsRunning() && View::changeCount() == before) return true;
    }
    return false;
}

void TestDriver::finishAnimations() { View::finishAllAnimations(); }

bool TestDriver::screenshot(const fs::path& path) { return display_.screenshot(path); }

TestDriver::Comparison TestDriver::compareWithReference(const fs::path& reference, const Tolerance& tolerance) {
    Comparison result;
    display_.renderIfNeeded();
    const GraphicsContext& frame = display_.frame();
    // The process id keeps test processes running side by side from overwriting each other's
    // frames: home.png in process 41 gives home-actual-41.png.
    auto actualPath = fs::temp_directory_path() /
                      (reference.stem().string() + "-actual-" + std::to_string(::getpid()) + ".png");
    auto expected = Image::fromFile(reference);
    if (!expected) {
        result.message = "no reference at " + reference.string();
        return result;
    }
    int width = frame.pixelWidth(), height = frame.pixelHeight();
    // Sizes must agree before the loop below, which reads both pictures at the same coordinates.
    if (expected->pixelWidth() != width || expected->pixelHeight() != height) {
        frame.writePng(actualPath);
        result.message = "the frame is " + std::to_string(width) + "x" + std::to_string(height) + ", the reference " +
                         std::to_string(expected->pixelWidth()) + "x" + std::to_string(expected->pixelHeight()) +
                         "; frame written to " + actualPath.string();
        return result;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int d = channelDifference(frame.pixel(x, y), expected->pixel(x, y));
            // Recorded before the tolerance is applied, so it can be above zero when no pixel
            // counts as differing.
            result.largestDifference = std::max(result.largestDifference, d);
            if (d > tolerance.channel) ++result.differingPixels;
        }
    }
    // At 320x480 there are 153600 pixels, so a share of 0.002 accepts 307 differing pixels and
    // rejects 308. An empty frame has a share of 0.
    double share = width * height > 0 ? double(result.differingPixels) / (double(width) * height) : 0;
    result.matches = share <= tolerance.differingShare;
    if (!result.matches) {
        frame.writePng(actualPath);
        result.message = std::to_string(result.differingPixels) + " pixels differ from " + reference.string() +
                         " (largest channel difference " + std::to_string(result.largestDifference) +
                         "); frame written to " + actualPath.string();
    }
    return result;
}

}  // namespace ui
