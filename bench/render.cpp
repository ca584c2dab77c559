// Rendering while scrolling the feed: the feed screen of a phone at scale 2 in its tab bar and navigation bar,
// its grid showing the real video tiles of six pages of the demo catalogue (210 tiles, thumbnails loaded
// through the image loader as the tiles ask for them), the content offset moving 7 points every frame as a
// steady drag down the feed would (and back up from its end). The clock moves one 60 Hz frame per frame, so
// that a tile showing for the first time fades in as on screen. Against the 60 frames per second the window
// must keep; beside it, copying the finished frame alone, as a display does with every frame: the ceiling of
// the same run.

#include "bench/support/Compare.h"
#include "bench/support/TemporaryHome.h"
#include "bench/support/Timing.h"

#include "catalogue/JXCollectionView.h"
#include "catalogue/JXViewController.h"
#include "catalogue/VQPaginator.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/Settings.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kTiles = 200;  // at least; whole pages come
constexpr double kFrame = 1.0 / 60;
constexpr int kRounds = 15;
constexpr long kFramesPerRound = 60;
constexpr long kBlitsPerRound = 200;
constexpr double kBound = 10;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "render: %s\n", what);
    std::exit(1);
}

struct FeedScreen {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
    std::shared_ptr<JXViewController> feed = std::make_shared<JXViewController>("JXViewController_iPhone");
    ui::HeadlessDisplay display{window, {320, 480}, 2};
    int frame = 0;

    FeedScreen() {
        display.setDrawsStatusBar(true);  // frames as the user sees them
        window->setRootViewController(tabs);
        tabs->setViewControllers({std::make_shared<ui::NavigationController>(feed)});
        window->makeKeyAndVisible();
        // Pages as endless paging fetches them when a drag ends at the bottom.
        auto& loop = core::RunLoop::main();
        while (feed->items().size() < kTiles) {
            const std::size_t had = feed->items().size();
            if (had > 0) feed->vqPaginator()->fetchNextPage();
            if (!loop.runUntil([&] { return feed->items().size() > had; }, kBound)) fail("a page did not come");
        }
        loop.advance(1);  // the end of the first page's loading, and its tiles' fade
        display.render();
    }

    JXCollectionView& grid() const { return *feed->collectionView(); }

    // One frame of the drag.
    void step() {
        const float range = grid().contentSize().height - grid().bounds().height();
        const float t = std::fmod(float(++frame) * 7.0f, 2 * range);
        grid().setContentOffset({0, t < range ? t : 2 * range - t});
        core::RunLoop::main().advance(kFrame);
        if (!display.renderIfNeeded()) fail("a frame of the drag was not drawn");
    }
};

// Copies the finished frame, as a display does.
class Blit {
public:
    explicit Blit(const ui::GraphicsContext& frame) : surface_(frame.surface()) {
        cairo_surface_flush(surface_);
        bytes_ = std::size_t(cairo_image_surface_get_stride(surface_)) *
                 std::size_t(cairo_image_surface_get_height(surface_));
        copy_.resize(bytes_);
    }
    void once() {
        std::memcpy(copy_.data(), cairo_image_surface_get_data(surface_), bytes_);
        benchmark::ClobberMemory();
    }

private:
    cairo_surface_t* surface_;
    std::size_t bytes_ = 0;
    std::vector<unsigned char> copy_;
};

}  // namespace

int main() {
    bench::TemporaryHome home;
    core::RunLoop::main().useManualClock();
    core::Device::current().setScale(2);
    ui::Image::setPreferredScale(2);  // as the program does on a screen of scale 2: the @2x images
    catalogue_server::CatalogueServer server;
    server.start(0);
    Settings::current().catalogueBaseURL = server.baseUrl();

    FeedScreen screen;
    Blit blit(screen.display.frame());
    bench::Samples frames{"a frame of the drag", {}}, blits{"a blit alone", {}};
    for (int round = 0; round < kRounds; ++round) {
        frames.seconds.push_back(bench::secondsEach(kFramesPerRound, [&](long) { screen.step(); }));
        blits.seconds.push_back(bench::secondsEach(kBlitsPerRound, [&](long) { blit.once(); }));
    }
    const double frame = bench::median(frames.seconds), copy = bench::median(blits.seconds);
    std::printf("render.feed_scroll: %zu tiles, %.0f frames/s; a blit alone %s, the frame %.1f times its cost\n",
                screen.feed->items().size(), 1 / frame, bench::duration(copy).c_str(), frame / copy);
    bench::report("render.feed_scroll", 1, frames, bench::Budget{"a frame at 60 Hz", kFrame});
    server.stop();
    return bench::exitStatus();
}
