// The feed screen's second full layout of a long feed, against a 16 ms frame: the main thread's stall when
// the grid lays out 10,000 items again after a turn of the device upside down (the same column width).
// Each round builds the real screen in a window with its tab-bar and navigation controllers, gives it
// 10,000 items whose titles are new to the process (so the text measuring cache is cold for the first
// layout, as for a user), lays them out once untimed, then times the second layout: the status bar turned
// and the grid's layout pass that follows. Median of the rounds.

#include "bench/support/Compare.h"
#include "bench/support/TemporaryHome.h"
#include "bench/support/Timing.h"
#include "catalogue/JXCollectionView.h"
#include "catalogue/JXViewController.h"
#include "shell/Settings.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr long kItems = 10000;
constexpr int kRounds = 5;
constexpr double kFrame = 0.016;

// Titles of two to fifteen words, each one new: the round and the index lead it.
core::Value makeItem(long i, int round) {
    static const char* const words[] = {"Sunset", "over", "the", "harbour", "how", "to", "fold", "a", "paper",
                                        "crane", "in", "under", "two", "minutes", "live:", "complete", "final",
                                        "regional", "championship,", "with", "commentary", "and", "interviews"};
    std::string title = "Round " + std::to_string(round) + " no. " + std::to_string(i);
    unsigned seed = unsigned(i) * 2654435761u + unsigned(round);
    for (long w = 0, n = 2 + i % 14; w < n; ++w) {
        seed = seed * 1103515245u + 12345u;
        title += ' ';
        title += words[(seed >> 16) % std::size(words)];
    }
    return core::Dictionary{{"VID", std::to_string(100000 + i)},
                            {"title", std::move(title)},
                            {"img", ""},
                            {"viewnumber", i * 37},
                            {"duration", "12:34"}};
}

struct Screen {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
    std::shared_ptr<JXViewController> feed = std::make_shared<JXViewController>("JXViewController_iPhone");

    Screen() {
        window->setRootViewController(tabs);
        tabs->setViewControllers({std::make_shared<ui::NavigationController>(feed)});
        window->makeKeyAndVisible();
        ui::View::flushPendingLayouts();
    }
};

// The second layout's stall in seconds, or a negative value when the grid did not lay out anew.
double secondLayoutStall(int round) {
    ui::Application& application = *ui::Application::sharedApplication();
    application.setStatusBarOrientation(core::Device::Orientation::Portrait);
    Screen s;
    // The first page's request fails at once (nothing listens): its answer must not empty the items later.
    core::RunLoop::main().runUntil([&] { return s.feed->vqPaginator()->requestStatus() != kit::PageFetcher::RequestStatus::UnderWay; }, 10);

    core::Array items;
    items.reserve(kItems);
    for (long i = 0; i < kItems; ++i) items.push_back(makeItem(i, round));
    s.feed->setItems(std::move(items));
    JXCollectionView& grid = *s.feed->collectionView();
    grid.reloadData();  // the first full layout: every caption measured, untimed
    ui::View::flushPendingLayouts();

    const double stall = bench::secondsOf([&] {
        application.setStatusBarOrientation(core::Device::Orientation::PortraitUpsideDown);
        grid.setNeedsLayout();  // as the next scroll step would
        ui::View::flushPendingLayouts();
    });
    application.setStatusBarOrientation(core::Device::Orientation::Portrait);
    if (grid.orientation() != core::Device::Orientation::PortraitUpsideDown || grid.contentSize().height < kItems)
        return -1;
    return stall;
}

}  // namespace

int main() {
    bench::TemporaryHome home;
    // Nothing listens there: the screen's first request fails without a server.
    Settings::current().catalogueBaseURL = "http://127.0.0.1:9";
    core::RunLoop::main().useManualClock();

    bench::Samples stalls{"second full layout of 10,000 items", {}};
    for (int round = 0; round < kRounds; ++round) {
        const double stall = secondLayoutStall(round);
        if (stall < 0) {
            std::fprintf(stderr, "the grid did not lay its items out again\n");
            return 1;
        }
        stalls.seconds.push_back(stall);
    }
    bench::report("grid.relayout_10k", 1, stalls, bench::Budget{"a frame", kFrame});
    return bench::exitStatus();
}
