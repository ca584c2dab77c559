// The feed screen's road from its first request to its first tiles on screen, against the demo catalogue
// server on loopback, with its parts measured alone in the same run. Every round meets what a first launch
// meets: a catalogue of its own (thumbnails never loaded, a new connection) and no title measured before.
//   road      the view loads (first request) until a tile is in the grid
//   request   page 1 fetched through the URL loader, answer in hand on the main thread
//   feed.append_new_titles: the 35-item page of new titles read from the answer (JSON and the page's shape)
//             and handed to the screen's page callback, which appends the items to the grid one at a time;
//             against a frame of 16 ms, which it must stay under
//   feed.first_frame_faded_in: the frame the user first sees the tiles in, the fade of the new tiles run to
//             its end on the manual clock and their thumbnails in: the whole window drawn once on a new
//             headless display

#include "bench/support/Compare.h"
#include "bench/support/TemporaryHome.h"
#include "bench/support/Timing.h"

#include "catalogue/JXCollectionView.h"
#include "catalogue/JXCollectionViewCell.h"
#include "catalogue/JXViewController.h"
#include "catalogue/VQPaginator.h"
#include "platform/core/RunLoop.h"
#include "platform/kit/ImageLoader.h"
#include "platform/net/UrlLoader.h"
#include "platform/ui/Font.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/CatalogueAddresses.h"
#include "shell/Settings.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 21;
constexpr double kBound = 10;      // seconds to wait for the server or the loop
constexpr double kFrame = 0.016;   // the frame the page's arrival must stay under

struct Screen {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
    std::shared_ptr<JXViewController> feed = std::make_shared<JXViewController>("JXViewController_iPhone");

    Screen() {
        window->setRootViewController(tabs);
        tabs->setViewControllers({std::make_shared<ui::NavigationController>(feed)});
    }
};

// A catalogue of its own on a free port, behind the settings while it lives.
struct Catalogue {
    catalogue_server::CatalogueServer server;
    explicit Catalogue(std::uint64_t seed) : server(seed) {
        server.start(0);
        Settings::current().catalogueBaseURL = server.baseUrl();
    }
    std::string page1() const { return CatalogueAddresses(server.baseUrl()).mainFeed() + "&page=1&pageSize=35"; }
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "feed: %s\n", what);
    std::exit(1);
}

// Font::measure keeps what it measured, and a demo catalogue has titles that every seed gives (its first
// two, its short ones). As many other texts as it keeps, and one more, leave none of them in it.
void forgetMeasuredTitles() {
    static long forgotten = 0;
    const ui::Font font = ui::Font::systemFont(10);
    for (std::size_t i = 0; i <= ui::Font::kMeasurementsKept; ++i) font.measure(std::to_string(++forgotten));
}

bool tilesOpaque(const JXCollectionView& grid) {
    for (const auto& [index, tile] : grid.visibleViews())
        if (tile->presentationAlpha() < 1) return false;
    return true;
}

}  // namespace

int main() {
    bench::TemporaryHome home;
    core::RunLoop& loop = core::RunLoop::main();
    loop.useManualClock();  // the fade runs to its end when the benchmark says so, not while it measures
    std::uint64_t seed = catalogue_server::Catalogue::kDefaultSeed;

    bench::Samples road{"first request to first tile", {}}, request{"request", {}}, decode{"decode", {}},
        append{"append", {}}, arrival{"decode and append", {}}, frame{"first frame with the tiles shown", {}};
    for (int round = 0; round < kRounds; ++round) {
        const Catalogue first(++seed);
        Screen s;  // its feed takes the catalogue's address when made
        forgetMeasuredTitles();
        const auto start = bench::Clock::now();
        s.window->makeKeyAndVisible();
        if (!loop.runUntil([&] { return !s.feed->collectionView()->visibleViews().empty(); }, kBound))
            fail("no tile reached the grid");
        road.seconds.push_back(bench::secondsSince(start));

        loop.advance(JXCollectionView::kFadeInDuration);
        if (!loop.runUntil([] { return kit::ImageLoader::shared().loadsInFlight() == 0; }, kBound))
            fail("the thumbnails did not arrive");
        if (!tilesOpaque(*s.feed->collectionView())) fail("the tiles did not fade in");
        ui::HeadlessDisplay display(s.window, {320, 480}, 1);
        display.setDrawsStatusBar(true);  // frames as the user sees them
        frame.seconds.push_back(bench::secondsOf([&] { display.render(); }));

        // The parts alone, on another new catalogue: a new connection, and a page the screen never showed.
        const Catalogue catalogue(++seed);
        std::optional<net::UrlResponse> response;
        std::vector<std::uint8_t> body;
        bool done = false;
        const auto sent = bench::Clock::now();
        net::UrlLoader::sendAsynchronousRequest(
            {.url = catalogue.page1()},
            [&](const std::optional<net::UrlResponse>& r, const std::vector<std::uint8_t>& b,
                const std::optional<net::HttpError>&) { response = r, body = b, done = true; });
        if (!loop.runUntil([&] { return done; }, kBound)) fail("the page did not come");
        request.seconds.push_back(bench::secondsSince(sent));

        s.feed->didReset(*s.feed->vqPaginator());
        forgetMeasuredTitles();
        std::optional<VQPaginator::Page> page;
        decode.seconds.push_back(
            bench::secondsOf([&] { page = VQPaginator::readPage(response, body, std::nullopt, 35); }));
        if (!page || page->items.size() != 35) fail("the page did not decode");
        append.seconds.push_back(
            bench::secondsOf([&] { s.feed->didReceivePage(*s.feed->vqPaginator(), page->items); }));
        arrival.seconds.push_back(decode.seconds.back() + append.seconds.back());
        // The thumbnails the new tiles asked for, so that nothing of this round runs into the next.
        if (!loop.runUntil([] { return kit::ImageLoader::shared().loadsInFlight() == 0; }, kBound))
            fail("the thumbnails did not arrive");
    }
    loop.cancelAll();

    for (const bench::Samples* part : {&road, &request, &decode, &append})
        std::printf("feed: %s %s (median of %d)\n", part->label.c_str(),
                    bench::duration(bench::median(part->seconds)).c_str(), kRounds);
    bench::report("feed.append_new_titles", 1, arrival, bench::Budget{"a frame", kFrame});
    bench::report("feed.first_frame_faded_in", 2, frame, bench::Budget{"a frame", kFrame});
    return bench::exitStatus();
}
