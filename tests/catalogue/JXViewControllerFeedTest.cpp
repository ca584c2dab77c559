// The feed screen against the demo catalogue: the first request, pages appended tile by tile, endless
// paging at the end of a drag, the last page, failures and pull-to-refresh.

#include "tests/catalogue/FeedScreenFixture.h"

#include "catalogue/JXBroView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <map>

using catalogue_server::FeedFault;
using State = kit::PullToRefreshHeader::State;

namespace {
const std::string kPage1 = "/scripts/jsonNew.php?q=paged&page=1&pageSize=35";
const std::string kPage2 = "/scripts/jsonNew.php?q=paged&page=2&pageSize=35";
}  // namespace

TEST_F(FeedScreenTest, TheFirstRequestAsksPageOneOfTheScreensFeed) {
    show();
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(requests(), std::vector<std::string>{kPage1});

    server.requestLog().clear();
    show(server.baseUrl() + "/scripts/jsonNew.php?q=paged&genre=3");
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(requests(), std::vector<std::string>{"/scripts/jsonNew.php?q=paged&genre=3&page=1&pageSize=35"});
}

TEST_F(FeedScreenTest, EachItemOfAPageIsAppendedAloneAndEarlierTilesStay) {
    show();
    EXPECT_EQ(header().state(), State::Loading);  // the first page loads under the header
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(header().state(), State::Normal);
    ASSERT_EQ(screen->items().size(), 35u);
    EXPECT_EQ(grid().placedCount(), 35);
    const ui::Rect firstTile = grid().rectForIndex(0);

    dragEndingAtEnd(1);
    ASSERT_TRUE(waitForPage());
    ASSERT_EQ(screen->items().size(), 70u);
    EXPECT_EQ(grid().placedCount(), 70);
    EXPECT_EQ(grid().rectForIndex(0), firstTile);
    // One height per index over both pages: no page laid the earlier tiles out again.
    std::vector<long> asked = screen->heightsAsked;
    std::sort(asked.begin(), asked.end());
    std::vector<long> once(70);
    for (long i = 0; i < 70; ++i) once[std::size_t(i)] = i;
    EXPECT_EQ(asked, once);
    EXPECT_EQ(screen->items()[35]["VID"].description(), "1036");
}

TEST_F(FeedScreenTest, PagingStopsAtTheLastPageOfTheStatedTotal) {
    struct Case {
        std::int64_t total;
        std::size_t pages;
    };
    for (const Case& c : {Case{100, 3}, Case{70, 2}}) {
        SCOPED_TRACE(c.total);
        server.switches().setFeed({.fault = FeedFault::None, .delay = {}, .total = c.total});
        server.requestLog().clear();
        show();
        ASSERT_TRUE(waitForPage());
        for (int i = 0; i < 4; ++i) {
            dragEndingAtEnd(10);
            ASSERT_TRUE(waitForPage());
        }
        EXPECT_EQ(pageRequests(), c.pages);
        EXPECT_TRUE(screen->vqPaginator()->reachedLastPage());
        EXPECT_EQ(screen->items().size(), 35 * c.pages);
    }
}

TEST_F(FeedScreenTest, OnlyADragEndingBeyondTheEndAsksTheNextPage) {
    show();
    ASSERT_TRUE(waitForPage());
    ASSERT_EQ(grid().contentInset().bottom, 0);
    ASSERT_GT(grid().contentSize().height, grid().bounds().height());

    dragEndingAtEnd(0);  // exactly at the end: not beyond it
    EXPECT_FALSE(screen->detectEndofScroll());
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(requests(), std::vector<std::string>{kPage1});

    grid().setContentOffset({0, 200});  // in the middle
    grid().beginDrag({160, 300});
    grid().endDrag({0, 0});
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(pageRequests(), 1u);

    dragEndingAtEnd(1);
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(requests(), (std::vector<std::string>{kPage1, kPage2}));
}

TEST_F(FeedScreenTest, AFailedPageShowsNothingButTheHeadersEndHalfASecondLater) {
    for (FeedFault fault : {FeedFault::Status500, FeedFault::Status201, FeedFault::ArrayBody}) {
        SCOPED_TRACE(int(fault));
        server.switches().setFeed({.fault = fault, .delay = {}, .total = {}});
        server.requestLog().clear();
        show();
        ASSERT_TRUE(loop.runUntil(
            [&] { return screen->vqPaginator()->requestStatus() == kit::PageFetcher::RequestStatus::Ended; }, kBound));
        EXPECT_EQ(header().state(), State::Loading);
        advance(0.49);
        EXPECT_EQ(header().state(), State::Loading);
        advance(0.02);
        EXPECT_EQ(header().state(), State::Normal);
        settle();
        EXPECT_TRUE(screen->items().empty());
        EXPECT_EQ(grid().placedCount(), 0);

        // The feed counts as ended: a drag at its (empty) end asks for nothing.
        server.switches().setFeed({});
        dragEndingAtEnd(1);
        ASSERT_TRUE(waitForPage());
        EXPECT_EQ(pageRequests(), 1u);
    }
}

TEST_F(FeedScreenTest, ANextPageWhileOneLoadsSendsNoSecondRequest) {
    show();
    ASSERT_TRUE(waitForPage());
    server.switches().setFeed({.fault = FeedFault::None, .delay = std::chrono::milliseconds(300), .total = {}});
    dragEndingAtEnd(1);
    dragEndingAtEnd(5);
    EXPECT_EQ(screen->vqPaginator()->requestStatus(), kit::PageFetcher::RequestStatus::UnderWay);
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(requests(), (std::vector<std::string>{kPage1, kPage2}));
    EXPECT_EQ(screen->items().size(), 70u);
}

TEST_F(FeedScreenTest, PullToRefreshWithTheBarsHiddenShowsThemEmptiesTheGridAndRefillsIt) {
    show();
    ASSERT_TRUE(waitForPage());
    server.switches().setFeed({.fault = FeedFault::None, .delay = std::chrono::milliseconds(300), .total = {}});
    dragEndingAtEnd(1);  // page 2 under way: the refresh resets past it
    ASSERT_TRUE(loop.runUntil([&] { return pageRequests() == 2; }, kBound));
    screen->expand();
    settle();
    ASSERT_TRUE(barsHidden);
    screen->barsHiddenAtReset.clear();

    grid().setContentOffset({0, 0});
    grid().beginDrag({160, 100});
    grid().dragTo({160, 300});  // pulled down well past the threshold
    EXPECT_EQ(header().state(), State::Pulling);
    grid().endDrag({0, 0});
    EXPECT_EQ(header().state(), State::Loading);
    advance(kit::PullToRefreshHeader::kStartLoadingDuration + 0.01);  // the header's request
    EXPECT_EQ(screen->barsHiddenAtReset, std::vector<unsigned char>{0});  // shown before the reset
    EXPECT_TRUE(screen->items().empty());
    EXPECT_EQ(grid().placedCount(), 0);
    EXPECT_FALSE(barsHidden);

    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(requests().back(), kPage1);
    ASSERT_EQ(screen->items().size(), 35u);
    EXPECT_EQ(screen->items()[0]["VID"].description(), "1001");
    EXPECT_EQ(grid().placedCount(), 35);
    EXPECT_EQ(header().state(), State::Normal);
}

TEST_F(FeedScreenTest, OddItemsFillTilesWithoutHarm) {
    show();
    ASSERT_TRUE(waitForPage());
    struct Shown {
        std::string caption, views;
        int star = -1;
    };
    std::map<std::string, Shown> byVid;  // as each tile showed while its index was on screen
    for (float y = 0; y < grid().contentSize().height; y += 100) {
        grid().setContentOffset({0, y});
        grid().layoutIfNeeded();
        for (auto& [index, view] : grid().visibleViews()) {
            auto tile = std::dynamic_pointer_cast<JXBroView>(view);
            ASSERT_TRUE(tile);
            byVid[screen->items()[std::size_t(index)]["VID"].description()] = {
                tile->captionLabel()->text(), tile->viewsLabel()->text(), tile->favImage()->tag()};
        }
    }
    ASSERT_EQ(byVid.size(), 35u);
    // A number for a title shows as its text, no title as an empty caption; a star takes the integer
    // value of its identifier, 0 when that is no number.
    EXPECT_EQ(byVid["1017"].caption, "2048");
    EXPECT_EQ(byVid["1013"].caption, "");
    EXPECT_EQ(byVid["0042"].star, 42);
    EXPECT_EQ(byVid["tvx-intro"].star, 0);
    EXPECT_EQ(byVid["1021"].caption, "Lazy Island from Above");  // its null "img": no thumbnail
    EXPECT_EQ(byVid[screen->items()[27]["VID"].description()].star, 0);
}
