// The favourites screen's reload, which reads the store's favObjects anew for the count, every tile and
// every height, against the feed screen's reload of the same items from its own copy, in one run, the two
// taking turns. Each round stars a new set of videos with titles never measured before on both sides, as a
// user meets them when the tab comes into view after starring.
//   favorites.reload_300, favorites.reload_2000: reloadData of the grid with 300 and 2,000 favourites
//   (a layout of every tile's height and the tiles in view), over the feed's of the same items

#include "bench/support/Compare.h"
#include "bench/support/TemporaryHome.h"
#include "bench/support/Timing.h"

#include "catalogue/JXCollectionView.h"
#include "catalogue/JXViewController.h"
#include "catalogue/VQFavViewController.h"
#include "catalogue/VQFavorites.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/Settings.h"

#include <memory>
#include <string>

namespace {

constexpr int kRounds = 15;

core::Dictionary makeItem(long i, long generation) {
    static const char* const words[] = {"Sunset", "over", "the", "harbour", "how", "to", "fold", "a", "paper",
                                        "crane", "in", "under", "two", "minutes", "live:", "complete", "final"};
    std::string title = std::to_string(generation) + "." + std::to_string(i);
    unsigned seed = unsigned(i * 2654435761u + generation);
    for (long w = 0, n = 2 + i % 12; w < n; ++w) {
        seed = seed * 1103515245u + 12345u;
        title += ' ';
        title += words[(seed >> 16) % std::size(words)];
    }
    return core::Dictionary{{"VID", std::to_string(100000 + i)},
                            {"title", std::move(title)},
                            {"viewnumber", std::to_string(i * 37)},
                            {"duration", "12:34"}};
}

struct Screens {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
    // A feed whose requests fail at once: its items are the benchmark's.
    std::shared_ptr<JXViewController> feed =
        std::make_shared<JXViewController>("JXViewController_iPhone", "http://127.0.0.1:9/none?q=paged");
    std::shared_ptr<VQFavViewController> favorites = std::make_shared<VQFavViewController>("JXViewController_iPhone");

    Screens() {
        window->setRootViewController(tabs);
        tabs->setViewControllers({std::make_shared<ui::NavigationController>(feed),
                                  std::make_shared<ui::NavigationController>(favorites)});
        window->makeKeyAndVisible();
        tabs->setSelectedIndex(1);
        tabs->setSelectedIndex(0);
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
    }
};

long generation = 0;

double favoritesRound(Screens& s, long count) {
    const long g = ++generation;
    core::Dictionary starred;
    for (long i = 0; i < count; ++i) starred.set(std::to_string(100000 + i), makeItem(i, g));
    VQFavorites::sharedInstance()->setFavorites(std::move(starred));
    return bench::secondsOf([&] { s.favorites->collectionView()->reloadData(); });
}

double feedRound(Screens& s, long count) {
    const long g = ++generation;
    core::Array items;
    for (long i = 0; i < count; ++i) items.push_back(makeItem(i, g));
    s.feed->setItems(std::move(items));
    return bench::secondsOf([&] { s.feed->collectionView()->reloadData(); });
}

}  // namespace

int main() {
    bench::TemporaryHome home;
    core::RunLoop::main().useManualClock();
    Screens screens;
    for (const long count : {300L, 2000L}) {
        const std::string name = "favorites.reload_" + std::to_string(count);
        bench::compare(name, 1.5, kRounds, {"favourites", [&] { return favoritesRound(screens, count); }},
                       {"feed", [&] { return feedRound(screens, count); }});
    }
    return bench::exitStatus();
}
