// The photo viewer on a phone screen of scale 2, on the real clock, its photos decoded on their own threads.
//
// photo.frame_4000: the frames of the first third of a second after a 4000 x 3000 photo comes into view,
// fitted, against the same for a 500 x 375 one, drawn by the headless display at 60 frames a second.
// photo.swipe_stall: the main thread's longest turn (input, timers, posted loads, layout and a frame) while
// swiping through 50 photos of 4000 x 3000, against the 16 ms of a frame; and how many photos hold a decoded
// image when each swipe has settled, against the three the viewer keeps (photo.swipe_memory).
#include "bench/support/Compare.h"
#include "bench/support/PhotoFiles.h"
#include "bench/support/TemporaryHome.h"
#include "bench/support/Timing.h"

#include "downloads/KYPhoto.h"
#include "downloads/KYPhotoBrowser.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kFramesShown = 20;
constexpr int kFrameRounds = 9;
constexpr int kSwipedPhotos = 50;
constexpr int kSwipeRounds = 3;

void writeFile(const std::filesystem::path& path, const bench::Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A window whose root screen presents the viewer as the downloads screen does, drawn by a headless display.
struct Viewer {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<KYPhotoBrowser> browser;
    ui::HeadlessDisplay display{window, {320, 480}, 2};

    explicit Viewer(std::vector<std::shared_ptr<KYPhoto>> photos) {
        display.setDrawsStatusBar(true);  // frames as the user sees them
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        browser = KYPhotoBrowser::create(std::move(photos));
        browser->setInitialPageIndex(0);
        root->presentModalViewController(std::make_shared<ui::NavigationController>(browser), false);
        browser->jumpToPageAtIndex(0);
    }
    ~Viewer() { browser->cancelControlHiding(); }

    bool loading() const {
        return std::any_of(browser->photos().begin(), browser->photos().end(),
                           [](auto& p) { return p->workingInBackground(); });
    }
    void waitForLoads() {
        core::RunLoop::main().runUntil([&] { return !loading(); }, 30);
    }
    // One turn of the main thread at the next frame's time: what is due, then a frame. Answers its seconds.
    double turn(bench::Clock::time_point& next) {
        std::this_thread::sleep_until(next);
        next += std::chrono::microseconds(16667);
        return bench::secondsOf([&] {
            core::RunLoop::main().runPending();
            display.render();
        });
    }
};

double framesAfterShowing(Viewer& viewer, std::size_t page) {
    viewer.browser->jumpToPageAtIndex(page);
    viewer.waitForLoads();
    viewer.browser->jumpToPageAtIndex(page);  // the load has reached the page
    auto next = bench::Clock::now();
    double total = 0;
    for (int i = 0; i < kFramesShown; ++i) total += viewer.turn(next);
    return total / kFramesShown;
}

}  // namespace

int main() {
    bench::TemporaryHome home;
    core::RunLoop::main();
    core::Device::current().setScale(2);
    ui::Image::setPreferredScale(2);
    const auto folder = core::Sandbox::home() / "photos";
    std::filesystem::create_directories(folder);
    const bench::Bytes large = bench::encodeJpeg(bench::photoPixels(4000, 3000), 4000, 3000);
    writeFile(folder / "large.jpg", large);
    writeFile(folder / "small.jpg", bench::encodeJpeg(bench::photoPixels(500, 375), 500, 375));

    {
        // Two photos, each a neighbour of the other, so both stay decoded; showing one recycles the other's page.
        Viewer viewer({KYPhoto::photoWithFilePath(folder / "large.jpg"), KYPhoto::photoWithFilePath(folder / "small.jpg")});
        viewer.waitForLoads();
        bench::compare("photo.frame_4000", 1.5, kFrameRounds,
                       {"frames of a 4000x3000 photo", [&] { return framesAfterShowing(viewer, 0); }},
                       {"frames of a 500x375 photo", [&] { return framesAfterShowing(viewer, 1); }});
    }

    std::vector<std::filesystem::path> files;
    for (int i = 0; i < kSwipedPhotos; ++i) {
        files.push_back(folder / ("swipe" + std::to_string(i) + ".jpg"));
        writeFile(files.back(), large);
    }
    bench::Samples stalls{"longest turn while swiping", {}};
    std::size_t mostHeld = 0;
    for (int round = 0; round < kSwipeRounds; ++round) {
        std::vector<std::shared_ptr<KYPhoto>> photos;
        for (auto& file : files) photos.push_back(KYPhoto::photoWithFilePath(file));
        Viewer viewer(photos);
        viewer.waitForLoads();
        auto& paging = *viewer.browser->pagingScrollView();
        auto next = bench::Clock::now();
        double longest = 0;
        for (int swipe = 0; swipe + 1 < kSwipedPhotos; ++swipe) {
            // A flick from right to left over eight frames, then the page settles.
            paging.beginDrag({300, 240});
            for (int step = 1; step <= 8; ++step) {
                paging.dragTo({300.0f - 30.0f * float(step), 240});
                longest = std::max(longest, viewer.turn(next));
            }
            paging.endDrag({-1200, 0});
            for (int frame = 0; frame < 60 && paging.isDecelerating(); ++frame) longest = std::max(longest, viewer.turn(next));
            for (int frame = 0; frame < 6; ++frame) longest = std::max(longest, viewer.turn(next));
            std::size_t held = 0;
            for (auto& photo : photos) held += photo->isImageAvailable() ? 1 : 0;
            mostHeld = std::max(mostHeld, held);
        }
        if (viewer.browser->currentPageIndex() + 1 != std::size_t(kSwipedPhotos)) {
            std::fprintf(stderr, "photo_viewer: the swipes ended on photo %zu, not the last; the figures do not hold\n",
                         viewer.browser->currentPageIndex() + 1);
            return 1;
        }
        stalls.seconds.push_back(longest);
    }
    bench::report("photo.swipe_stall", 1, stalls, bench::Budget{"a frame", kFrame});
    std::printf("photo.swipe_memory: at most %zu photos held a decoded image when a swipe had settled\n", mostHeld);
    bench::verdict("photo.swipe_memory", double(mostHeld) / 3, 1);
    return bench::exitStatus();
}
