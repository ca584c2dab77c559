// The feed screen's road from its first request to its first tile on screen, against the demo catalogue
// server on loopback, with its parts measured alone in the same run:
//   request  page 1 fetched through the URL loader, answer in hand on the main thread
//   decode   the 35-item page read from the answer (JSON and the page's shape)
//   append   the screen's page callback: 35 items copied and appended to the grid one at a time
//   render   one frame of the whole window on the headless display
// The frame budget is 16 ms: decode + append must stay far below it; the ratio is printed.

#include "shell/Settings.h"
#include "catalogue/JXCollectionView.h"
#include "catalogue/JXViewController.h"
#include "shell/CatalogueAddresses.h"
#include "catalogue/VQPaginator.h"
#include "platform/core/RunLoop.h"
#include "platform/net/UrlLoader.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double medianOf(int runs, const std::function<double()>& once) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(once());
    return median(times);
}

struct Screen {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
    std::shared_ptr<JXViewController> feed = std::make_shared<JXViewController>("JXViewController_iPhone");

    Screen() {
        window->setRootViewController(tabs);
        tabs->setViewControllers({std::make_shared<ui::NavigationController>(feed)});
    }
};

}  // namespace

int main() {
    catalogue_server::CatalogueServer server;
    server.start(0);
    Settings::current().catalogueBaseURL = server.baseUrl();
    core::RunLoop& loop = core::RunLoop::main();
    const std::string page1 = CatalogueAddresses(server.baseUrl()).mainFeed() + "&page=1&pageSize=35";
    constexpr int kRuns = 21;

    // The whole road: the view loads (first request) until a tile is in the grid, then the first frame.
    std::vector<double> roads, renders;
    for (int i = 0; i < kRuns; ++i) {
        Screen s;
        const auto start = Clock::now();
        s.window->makeKeyAndVisible();
        loop.runUntil([&] { return !s.feed->collectionView()->visibleViews().empty(); }, 10);
        roads.push_back(msSince(start));
        ui::HeadlessDisplay display(s.window, {320, 480}, 1);
        const auto drawStart = Clock::now();
        display.render();
        renders.push_back(msSince(drawStart));
    }

    // The request alone, and its answer kept for the decoding.
    std::optional<net::UrlResponse> response;
    std::vector<std::uint8_t> body;
    const double request = medianOf(kRuns, [&] {
        bool done = false;
        const auto start = Clock::now();
        net::UrlLoader::sendAsynchronousRequest(
            {.url = page1},
            [&](const std::optional<net::UrlResponse>& r, const std::vector<std::uint8_t>& b,
                const std::optional<net::HttpError>&) {
                response = r, body = b, done = true;
            });
        loop.runUntil([&] { return done; }, 10);
        return msSince(start);
    });

    std::optional<VQPaginator::Page> page;
    const double decode = medianOf(kRuns * 5, [&] {
        const auto start = Clock::now();
        page = VQPaginator::readPage(response, body, std::nullopt, 35);
        return msSince(start);
    });
    if (!page || page->items.size() != 35) {
        std::fprintf(stderr, "the page did not decode\n");
        return 1;
    }


    Screen s;
    s.window->makeKeyAndVisible();
    loop.runUntil([&] { return !s.feed->items().empty(); }, 10);
    const double append = medianOf(kRuns * 5, [&] {
        s.feed->didReset(*s.feed->vqPaginator());
        const auto start = Clock::now();
        s.feed->didReceivePage(*s.feed->vqPaginator(), page->items);
        return msSince(start);
    });
    loop.cancelAll();

    const double road = median(roads), render = median(renders);
    std::printf("first request to first tile  %8.3f ms (median of %d)\n", road, kRuns);
    std::printf("  request (loopback)         %8.3f ms\n", request);
    std::printf("  decode 35 items            %8.3f ms\n", decode);
    std::printf("  append 35 items            %8.3f ms\n", append);
    std::printf("  first frame (headless)     %8.3f ms\n", render);
    std::printf("decode + append against a 16 ms frame: %.3f (%.1f%% of the frame)\n", (decode + append) / 16.0,
                100.0 * (decode + append) / 16.0);
    server.stop();
    return 0;
}
