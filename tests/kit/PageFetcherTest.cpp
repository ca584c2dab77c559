/*
 * Checks how the page fetcher walks through a feed, counts the pages it receives and decides that
 * the last one is reached. A fake feed schedules its answers on the main run loop, and a recorder
 * writes down each delegate call with the fetcher's state at that moment. The clock is manual, so
 * an answer arrives only when a test advances the loop far enough. Giving two requests different
 * latencies therefore decides which answer comes first.
 */
#include "platform/core/RunLoop.h"
#include "platform/kit/PageFetcher.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using kit::PageFetcher;
using Status = PageFetcher::RequestStatus;

namespace {

constexpr core::TimeInterval kLatency = 0.5;

// A feed of `feedTotal` items numbered from 0, answering each page `latency` seconds after it was asked
// for, on the main run loop.
class FakeFeed : public PageFetcher {
public:
    FakeFeed(int pageSize, std::weak_ptr<kit::PageFetcherDelegate> delegate, std::int64_t feedTotal)
        : PageFetcher(pageSize, std::move(delegate)), feedTotal(feedTotal) {}

    std::int64_t feedTotal;
    std::set<int> failingPages;
    // Read when a page is asked for, so a change affects later requests and leaves the one under
    // way alone.
    core::TimeInterval latency = kLatency;
    // Shared, so a test can keep the list and read it after the feed itself is gone.
    std::shared_ptr<std::vector<int>> requestedPages = std::make_shared<std::vector<int>>();

protected:
    void fetchPage(const PageRequest& request) override {
        requestedPages->push_back(request.page);
        // Failure and items are settled when the page is asked for; clearing failingPages
        // afterwards does not rescue a request already sent.
        const bool fails = failingPages.count(request.page) > 0;
        core::Array items;
        // Pages count from 1: with 35 to a page, page 3 starts at item 70, and a total of 100
        // leaves it 30 items. The cast comes before the multiplication so the product is formed in
        // 64 bits.
        const std::int64_t first = std::int64_t(request.page - 1) * request.pageSize;
        // A negative total puts the end below the start, so the page comes out empty.
        for (std::int64_t i = first; i < std::min(feedTotal, first + request.pageSize); ++i) items.push_back(i);
        // The target drops the call once this fetcher is gone.
        core::RunLoop::main().performAfter(latency, weak_from_this(), [this, request, fails, items] {
            // The request goes back with its answer, which lets the fetcher tell an answer to an
            // abandoned request from a current one.
            if (fails)
                failedPage(request);
            else
                receivedPage(request, items, feedTotal);
        });
    }
};

// Writes down every call with the fetcher's state as the delegate sees it.
struct Recorder : kit::PageFetcherDelegate {
    std::vector<std::string> events;
    std::shared_ptr<int> calls = std::make_shared<int>(0);  // outlives the recorder
    std::function<void(PageFetcher&)> onPage;
    std::function<void(PageFetcher&)> onReset;

    // The status goes in as its number, so the expected strings in the cases depend on the order
    // of the enumerators.
    static std::string state(const PageFetcher& f) {
        return "pages " + std::to_string(f.pagesReceived()) + ", total " + std::to_string(f.total()) +
               ", results " + std::to_string(f.results().size()) + ", status " +
               std::to_string(int(f.requestStatus()));
    }
    void didReceivePage(PageFetcher& f, const core::Array& items) override {
        ++*calls;
        events.push_back("page of " + std::to_string(items.size()) + ": " + state(f));
        // Called after the event is written: if the hook asks for another page, the log still has
        // the events in order.
        if (onPage) onPage(f);
    }
    void didReset(PageFetcher& f) override {
        ++*calls;
        events.push_back("reset: " + state(f));
        // Comes last because this hook may let go of the fetcher, and nothing here uses it
        // afterwards.
        if (onReset) onReset(f);
    }
    void didFailPage(PageFetcher& f) override {
        ++*calls;
        events.push_back("failed: " + state(f));
    }
};

class PageFetcherTest : public ::testing::Test {
protected:
    void SetUp() override { FreshProcess::useManualClock(); }

    std::shared_ptr<FakeFeed> makeFeed(std::int64_t total, int pageSize = 35) {
        // The feed takes the delegate as a weak pointer, so the fixture's member stays its owner
        // and resetting that member ends it.
        return std::make_shared<FakeFeed>(pageSize, delegate, total);
    }
    // What a feed screen does: the first page, then the next page at every drag's end until the
    // fetcher stops asking (with a bound, in case it never does).
    static void fetchWholeFeed(FakeFeed& feed) {
        feed.fetchFirstPage();
        // Twenty drags are more than the longest feed here needs (seven pages), so the spare ones
        // show that a finished feed sends nothing more.
        for (int drag = 0; drag < 20; ++drag) {
            core::RunLoop::main().advance(kLatency);
            feed.fetchNextPage();
        }
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> pages;
        for (int p = from; p <= to; ++p) pages.push_back(p);
        return pages;
    }

    core::RunLoop& loop = core::RunLoop::main();
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
};

TEST_F(PageFetcherTest, StopsOnceThePagesReceivedReachCeilfOfTotalOverPageSize) {
    struct Case { std::int64_t total; int pageSize; int lastPage; };
    // 100 / 35 is about 2.86 and rounds up to 3 pages, 36 / 35 to 2, and 35 / 35 is exactly 1. A
    // total of 0 needs no page by this rule, yet the first one has to be asked for before the
    // total is known.
    const Case cases[] = {
        {100, 35, 3}, {70, 35, 2}, {0, 35, 1}, {35, 35, 1}, {36, 35, 2}, {34, 35, 1},
        {-40, 35, 1},   // a negative total ends the feed after its first page
        {7, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("total " + std::to_string(c.total) + ", page size " + std::to_string(c.pageSize));
        auto feed = makeFeed(c.total, c.pageSize);
        fetchWholeFeed(*feed);
        EXPECT_TRUE(feed->reachedLastPage());
        // Comparing the whole list catches a page asked for twice or out of order as well as one
        // too many.
        EXPECT_EQ(*feed->requestedPages, range(1, c.lastPage));
        EXPECT_EQ(feed->pagesReceived(), c.lastPage);
        EXPECT_EQ(feed->total(), c.total);
        ASSERT_EQ(feed->results().size(), std::size_t(std::max<std::int64_t>(c.total, 0)));
        // Each item's value is its place in the feed, so this shows that the pages were joined in
        // order with no gap or repeat.
        for (std::size_t i = 0; i < feed->results().size(); ++i) EXPECT_EQ(feed->results()[i].integerValue(), i);
    }
}

TEST_F(PageFetcherTest, AHugeTotalKeepsTheFeedOpen) {
    // ceilf of it lies beyond every integer type: it must still compare as a page not yet reached.
    auto feed = makeFeed(INT64_MAX, 1);
    feed->fetchFirstPage();
    loop.advance(kLatency);
    EXPECT_EQ(feed->pagesReceived(), 1);
    EXPECT_FALSE(feed->reachedLastPage());
}

TEST_F(PageFetcherTest, CountsAPageBeforeTellingTheDelegateAndAsksForAFailedPageAgain) {
    auto feed = makeFeed(100);
    feed->failingPages = {2};
    EXPECT_EQ(feed->requestStatus(), Status::None);
    EXPECT_FALSE(feed->reachedLastPage()) << "nothing asked yet, though 0 pages reach ceilf(0 / 35)";

    feed->fetchFirstPage();
    EXPECT_EQ(feed->requestStatus(), Status::UnderWay);
    loop.advance(kLatency);
    feed->fetchNextPage();
    loop.advance(kLatency);
    // Cleared only after page 2 has failed, so the next ask for it succeeds.
    feed->failingPages.clear();
    EXPECT_FALSE(feed->reachedLastPage());
    feed->fetchNextPage();
    loop.advance(kLatency);

    // A failed page is not counted: one page has been received, so the next ask is for page 2
    // again.
    EXPECT_EQ(*feed->requestedPages, (std::vector<int>{1, 2, 2}));
    // The "page" lines already include the page being reported, while the "failed" line keeps the
    // counts from before it.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{
                                    "reset: pages 0, total 0, results 0, status 0",
                                    "page of 35: pages 1, total 100, results 35, status 2",
                                    "failed: pages 1, total 100, results 35, status 2",
                                    "page of 35: pages 2, total 100, results 70, status 2",
                                }));
}

TEST_F(PageFetcherTest, ADelegateAskingForTheNextPageFromThePageCallWalksTheFeed) {
    // This works because the request no longer counts as under way when the delegate is told;
    // otherwise the nested call would be ignored.
    delegate->onPage = [](PageFetcher& f) { f.fetchNextPage(); };
    auto feed = makeFeed(100);
    feed->fetchFirstPage();
    // Three pages take three latencies, and the remaining time would bring out a fourth request if
    // there were one.
    loop.advance(10 * kLatency);
    EXPECT_EQ(*feed->requestedPages, range(1, 3));
    EXPECT_EQ(feed->results().size(), 100u);
}

TEST_F(PageFetcherTest, AFailedFirstPageEndsTheFeedUntilTheFirstPageIsAskedForAgain) {
    auto feed = makeFeed(100);
    feed->failingPages = {1};
    feed->fetchFirstPage();
    loop.advance(kLatency);
    EXPECT_EQ(feed->requestStatus(), Status::Ended);
    // No page was received and the total is still 0, so 0 pages reach ceilf(0 / 35) and the feed
    // counts as finished. Asking for the first page starts over regardless.
    EXPECT_TRUE(feed->reachedLastPage());
    feed->fetchNextPage();
    EXPECT_EQ(*feed->requestedPages, (std::vector<int>{1}));

    feed->failingPages.clear();
    feed->fetchFirstPage();
    loop.advance(kLatency);
    EXPECT_EQ(*feed->requestedPages, (std::vector<int>{1, 1}));
    EXPECT_EQ(feed->pagesReceived(), 1);
}

TEST_F(PageFetcherTest, TheNextPageWhileOneIsLoadingSendsNothing) {
    auto feed = makeFeed(100);
    feed->fetchFirstPage();
    feed->fetchNextPage();
    feed->fetchNextPage();
    loop.advance(kLatency);
    // The extra asks are dropped and not queued: even after the answer has arrived, no page 2 is
    // requested.
    EXPECT_EQ(*feed->requestedPages, (std::vector<int>{1}));
    EXPECT_EQ(feed->pagesReceived(), 1);
}

// A pull-to-refresh while a page loads: the earlier answer must not count as a page of the new
// sequence, whether it comes before or after the new first page.
TEST_F(PageFetcherTest, TheFirstPageWhileOneIsLoadingResetsAsksAgainAndDropsTheEarlierAnswer) {
    for (const bool earlierAnswerFirst : {true, false}) {
        SCOPED_TRACE(earlierAnswerFirst ? "earlier answer first" : "earlier answer last");
        delegate->events.clear();
        auto feed = makeFeed(100);
        feed->fetchFirstPage();
        // Page 1 is answered first, so the request overtaken below is the one for page 2.
        loop.advance(kLatency);
        // Set before each of the two asks: one of them answers after 0.2 seconds and the other
        // after 1.0, and the pass decides which.
        feed->latency = earlierAnswerFirst ? 0.2 : 1.0;
        feed->fetchNextPage();
        feed->latency = earlierAnswerFirst ? 1.0 : 0.2;
        feed->fetchFirstPage();
        EXPECT_EQ(feed->requestStatus(), Status::UnderWay);

        loop.advance(0.2);
        // If page 2's answer came first it is dropped, leaving 0 pages and the new request still
        // under way. If the new first page came first, it counts as page 1.
        EXPECT_EQ(feed->pagesReceived(), earlierAnswerFirst ? 0 : 1);
        EXPECT_EQ(feed->requestStatus(), earlierAnswerFirst ? Status::UnderWay : Status::Ended);
        loop.advance(1.0);

        EXPECT_EQ(*feed->requestedPages, (std::vector<int>{1, 2, 1}));
        EXPECT_EQ(delegate->events, (std::vector<std::string>{
                                        "reset: pages 0, total 0, results 0, status 0",
                                        "page of 35: pages 1, total 100, results 35, status 2",
                                        "reset: pages 0, total 0, results 0, status 0",
                                        "page of 35: pages 1, total 100, results 35, status 2",
                                    }));
        // Items of the dropped page 2 would start at 35.
        EXPECT_EQ(feed->results()[0].integerValue(), 0) << "the results hold the new first page";
    }
}

TEST_F(PageFetcherTest, AResetDropsTheAnswerUnderWay) {
    auto feed = makeFeed(100);
    feed->fetchFirstPage();
    feed->reset();
    loop.advance(kLatency);
    EXPECT_EQ(feed->requestStatus(), Status::None);
    EXPECT_EQ(feed->pagesReceived(), 0);
    EXPECT_FALSE(feed->reachedLastPage());
    // Asking for the first page makes the first reset and the explicit call the second.
    EXPECT_EQ(delegate->events.size(), 2u) << "two resets, nothing else";
}

TEST_F(PageFetcherTest, AnAnswerAfterTheDelegateHasGoneIsCountedAndReportedToNobody) {
    auto feed = makeFeed(100);
    feed->fetchFirstPage();
    // Copied while the delegate still exists, because the recorder is destroyed on the next line.
    const std::shared_ptr<int> calls = delegate->calls;
    delegate.reset();
    loop.advance(kLatency);
    EXPECT_EQ(*calls, 1) << "only the reset, while the delegate was there";
    // Counting does not depend on anyone listening: the page is received and the request ends as
    // usual.
    EXPECT_EQ(feed->pagesReceived(), 1);
    EXPECT_EQ(feed->requestStatus(), Status::Ended);
}

TEST_F(PageFetcherTest, TheDelegateMayLetGoOfTheFetcherWhenItIsReset) {
    auto feed = makeFeed(100);
    // The list is kept separately because the feed will be gone when it is read.
    const auto requestedPages = feed->requestedPages;
    // Drops the only owning pointer while fetchFirstPage() is still running inside the fetcher.
    delegate->onReset = [&](PageFetcher&) { feed.reset(); };
    std::weak_ptr<FakeFeed> weak = feed;
    feed->fetchFirstPage();
    // Page 1 was still requested after the reset call, so the fetcher has to stay alive until
    // fetchFirstPage() returns; the next line shows that it does not live longer than that.
    EXPECT_EQ(*requestedPages, (std::vector<int>{1}));
    EXPECT_TRUE(weak.expired());
    loop.advance(kLatency);  // the answer finds no fetcher
    EXPECT_EQ(delegate->events.size(), 1u);
}

TEST_F(PageFetcherTest, APageSizeBelowOneIsRefused) {
    // The refusal comes from constructing the feed, before any page is asked for; the page size is
    // the divisor when the last page is worked out.
    EXPECT_THROW(makeFeed(100, 0), std::invalid_argument);
}

}  // namespace
