/*
 * Runs VQPaginator over real loopback HTTP and checks both ends: the addresses the server logged
 * and the calls the delegate received. A test makes a paginator, starts a fetch and then runs the
 * main loop until the request has ended, because answers are delivered there. Recorder turns each
 * delegate call into a line of text, so order and counts can be compared in one go. Loops over
 * several cases clear the log or the events they compare before each case, as the server and the
 * recorder are shared by the whole test.
 */
#include "catalogue/VQPaginator.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "tools/catalogue-server/CatalogueServer.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Status = kit::PageFetcher::RequestStatus;

namespace {

// The longest wait for a condition. The waits end as soon as the condition holds, so a passing
// test does not take this long.
constexpr core::TimeInterval kBound = 10.0;
// Already has a query, so the paginator can append its own part: the first request ends in
// "?q=paged&page=1&pageSize=35".
constexpr const char* kFeedPath = "/scripts/jsonNew.php?q=paged";

// The counters are read from the fetcher during the call, so the texts also pin down that a page
// is counted before the delegate hears of it: the first one says "pages 1", not "pages 0".
struct Recorder : kit::PageFetcherDelegate {
    std::vector<std::string> events;
    std::vector<core::Value> firstItems;  // of each page
    std::shared_ptr<int> calls = std::make_shared<int>(0);  // outlives the recorder

    void didReceivePage(kit::PageFetcher& f, const core::Array& items) override {
        ++*calls;
        events.push_back("page of " + std::to_string(items.size()) + ": pages " +
                         std::to_string(f.pagesReceived()) + ", total " + std::to_string(f.total()));
        // An empty page adds a null value, which keeps the index here equal to the index of the
        // page.
        firstItems.push_back(items.empty() ? core::Value() : items[0]);
    }
    void didReset(kit::PageFetcher&) override {
        ++*calls;
        events.push_back("reset");
    }
    void didFailPage(kit::PageFetcher& f) override {
        ++*calls;
        events.push_back("failed: pages " + std::to_string(f.pagesReceived()));
    }
};

// The fixture holds the strong reference to the delegate, since the paginator does not keep it
// alive. Resetting `delegate` is therefore how a test makes the screen go away.
class VQPaginatorTest : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }
    // Runs even after a test that has stopped the server itself, so stopping twice has to be
    // harmless.
    void TearDown() override { server.stop(); }

    std::shared_ptr<VQPaginator> make(const std::string& source) { return VQPaginator::create(35, source, delegate); }
    // Runs the main loop until the request under way has ended.
    bool finish(const VQPaginator& paginator) {
        // False means the time ran out with the request still under way. If nothing is under way
        // the condition already holds, so this can also follow a fetch that asked for nothing.
        return loop.runUntil([&] { return paginator.requestStatus() != Status::UnderWay; }, kBound);
    }
    // Builds the whole switch anew, so a call also clears the fault or total set by an earlier
    // one. With no total given, the server states its real count.
    void setFeed(catalogue_server::FeedFault fault, std::optional<std::int64_t> total = std::nullopt) {
        catalogue_server::FeedSwitch feed;
        feed.fault = fault;
        feed.total = total;
        server.switches().setFeed(feed);
    }
    std::vector<std::string> requested() { return server.requestLog().targets(); }

    core::RunLoop& loop = core::RunLoop::main();
    catalogue_server::CatalogueServer server;
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
};

TEST_F(VQPaginatorTest, AsksForTheFeedAddressFollowedByThePageAndHandsOverItsItemsAndTotal) {
    const catalogue_server::Catalogue& catalogue = server.handler().catalogue();
    const std::string genre = "1";
    // The space makes this a search that has to be percent-encoded in the address, while the
    // catalogue is asked with the plain text.
    const std::string search = "to Tovix";  // "Welcome to Tovix"
    struct Case { std::string path; std::optional<std::string> genre, search; };
    const Case cases[] = {
        {kFeedPath, std::nullopt, std::nullopt},
        {std::string(kFeedPath) + "&genre=" + genre, genre, std::nullopt},
        {std::string(kFeedPath) + "&search=" + core::Url::percentEncodeQueryValue(search), std::nullopt, search},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.requestLog().clear();
        delegate->events.clear();
        delegate->firstItems.clear();
        const auto selected = catalogue.select(c.genre, c.search);
        // The first item is compared below, so an empty selection would leave nothing to index.
        ASSERT_FALSE(selected.empty()) << "the demo catalogue changed: pick a feed with items";

        auto paginator = make(server.baseUrl() + c.path);
        paginator->fetchFirstPage();
        ASSERT_TRUE(finish(*paginator));

        EXPECT_EQ(requested(), std::vector<std::string>{c.path + "&page=1&pageSize=35"});
        // The page is capped but the total is not: with 50 matching videos the event reads "page
        // of 35: pages 1, total 50".
        const std::size_t items = std::min<std::size_t>(selected.size(), 35);
        EXPECT_EQ(delegate->events, (std::vector<std::string>{
                                        "reset",
                                        "page of " + std::to_string(items) + ": pages 1, total " +
                                            std::to_string(selected.size()),
                                    }));
        EXPECT_EQ(paginator->results().size(), items);
        EXPECT_EQ(delegate->firstItems.at(0)["VID"].description(), selected[0]->key);
    }
}

TEST_F(VQPaginatorTest, WalksTheFeedAndAsksForNothingAfterTheLastPage) {
    const std::size_t videos = server.handler().catalogue().videos().size();
    struct Case { std::optional<std::int64_t> statedTotal; int lastPage; };
    // Adding 34 before dividing rounds up: 70 videos give 104 / 35 = 2 pages and 71 give 105 / 35
    // = 3. A stated total overrides what the catalogue holds, so 70 ends the walk after two pages
    // and 0 after the first.
    const Case cases[] = {
        {std::nullopt, int((videos + 34) / 35)},
        {70, 2},
        {0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statedTotal ? std::to_string(*c.statedTotal) : "the real total");
        server.requestLog().clear();
        setFeed(catalogue_server::FeedFault::None, c.statedTotal);
        auto paginator = make(server.baseUrl() + kFeedPath);
        paginator->fetchFirstPage();
        // Asks more often than there are pages. With a last page of 2 there are four drags: the
        // first brings page 2 and the other three must send nothing, which the exact request list
        // below proves.
        for (int drag = 0; drag <= c.lastPage + 1; ++drag) {
            ASSERT_TRUE(finish(*paginator));
            paginator->fetchNextPage();
        }

        std::vector<std::string> expected;
        for (int page = 1; page <= c.lastPage; ++page)
            expected.push_back(std::string(kFeedPath) + "&page=" + std::to_string(page) + "&pageSize=35");
        EXPECT_EQ(requested(), expected);
        EXPECT_TRUE(paginator->reachedLastPage());
        EXPECT_EQ(paginator->pagesReceived(), c.lastPage);
        // A stated total can end the walk before the catalogue runs out, so just the real total
        // promises every video.
        if (!c.statedTotal) {
            EXPECT_EQ(paginator->results().size(), videos);
        }
    }
}

// With no page received the total stays 0, and that already counts as having reached the last
// page. The feed then asks for nothing until a first page is requested again.
TEST_F(VQPaginatorTest, APageTheServerAnswersBadlyFailsAndEndsAFeedThatHasNoPageYet) {
    using catalogue_server::FeedFault;
    for (const FeedFault fault : {FeedFault::Status500, FeedFault::Status201, FeedFault::ArrayBody}) {
        SCOPED_TRACE(int(fault));
        server.requestLog().clear();
        delegate->events.clear();
        setFeed(fault);
        auto paginator = make(server.baseUrl() + kFeedPath);
        paginator->fetchFirstPage();
        ASSERT_TRUE(finish(*paginator));
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"reset", "failed: pages 0"}));
        EXPECT_EQ(paginator->requestStatus(), Status::Ended);
        EXPECT_EQ(paginator->total(), 0);
        EXPECT_TRUE(paginator->reachedLastPage());
        paginator->fetchNextPage();
        // A new request would show as UnderWay right after the call, so no loop run is needed
        // before this check.
        EXPECT_EQ(paginator->requestStatus(), Status::Ended) << "nothing more is asked";
        EXPECT_EQ(requested().size(), 1u);
    }
}

TEST_F(VQPaginatorTest, APageFailsWhenNoAnswerCanCome) {
    // The address is taken while the server is up, so that it names a port that was just in use
    // and now has no listener.
    const std::string closedServer = server.baseUrl();
    server.stop();
    // The second source is not an address at all. It must end in the same events as a refused
    // connection, not leave the request under way for good.
    for (const std::string& source : {closedServer + kFeedPath, std::string("not a feed")}) {
        SCOPED_TRACE(source);
        delegate->events.clear();
        auto paginator = make(source);
        paginator->fetchFirstPage();
        ASSERT_TRUE(finish(*paginator));
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"reset", "failed: pages 0"}));
        EXPECT_TRUE(paginator->reachedLastPage());
    }
}

// A page over the limit is refused while it arrives: at its declared length, or once the bytes received
// pass the limit. Either way the server hands out at most the limit and what the loopback's socket buffers
// take (a few MiB), never the whole answer.
TEST_F(VQPaginatorTest, APageLargerThanTheLimitIsRefusedBeforeItIsReadWhole) {
    // A server of its own, because it can send bodies of a chosen size and counts the bytes it
    // hands out.
    TestHttpServer pages;
    constexpr std::size_t kPageBytes = 15 << 20;  // under the client's own limit, so only the page's limit stops it
    constexpr std::uint64_t kSocketBuffers = 8 << 20;
    struct Case { const char* path; std::uint64_t mostSent; };
    // A declared length is refused before the body is read, so just the socket buffers can fill.
    // Without one, the reader takes bytes up to the limit first, hence the larger allowance. Both
    // bounds must stay below kPageBytes, or a page sent whole would pass too.
    const Case cases[] = {
        {"/sized/", kSocketBuffers},
        {"/big/", VQPaginator::kMaxBodyBytes + kSocketBuffers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        delegate->events.clear();
        // The count runs on across cases, so each case measures the difference.
        const std::uint64_t before = pages.bodyBytesHandedOut();
        auto paginator = make(pages.url(c.path + std::to_string(kPageBytes) + "?q=big"));
        paginator->fetchFirstPage();
        ASSERT_TRUE(finish(*paginator));
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"reset", "failed: pages 0"}));
        const std::uint64_t sent = pages.bodyBytesHandedOut() - before;
        EXPECT_LT(sent, c.mostSent) << sent << " bytes went out";
    }
}

TEST_F(VQPaginatorTest, AnAnswerUnderWayWhenItsScreenGoesAwayReachesNoScreen) {
    auto paginator = make(server.baseUrl() + kFeedPath);
    paginator->fetchFirstPage();
    // Keeps the counter readable after the recorder is destroyed; a call that still reached a
    // delegate would raise it above 1.
    const std::shared_ptr<int> calls = delegate->calls;
    delegate.reset();
    ASSERT_TRUE(finish(*paginator));
    EXPECT_EQ(*calls, 1) << "only the reset, while the screen was there";
    EXPECT_EQ(paginator->pagesReceived(), 1) << "counted all the same";

    // The screen that held the fetcher has gone too: the request keeps it until its answer is in.
    paginator->fetchNextPage();
    std::weak_ptr<VQPaginator> weak = paginator;
    paginator.reset();
    // Depends on a request being under way, so the catalogue needs more than 35 videos. Otherwise
    // fetchNextPage would ask for nothing and the paginator would be gone at once.
    EXPECT_FALSE(weak.expired());
    EXPECT_TRUE(loop.runUntil([&] { return weak.expired(); }, kBound));
    EXPECT_EQ(*calls, 1);
}

TEST_F(VQPaginatorTest, AFirstPageAskedForWhileOneIsLoadingCountsOnlyTheNewAnswer) {
    auto paginator = make(server.baseUrl() + kFeedPath);
    paginator->fetchFirstPage();
    paginator->fetchFirstPage();
    // Each request keeps the paginator alive, so its end marks the moment both answers are in.
    // Waiting for the request status could stop at the newer answer and miss a late call from the
    // older one.
    std::weak_ptr<VQPaginator> weak = paginator;
    paginator.reset();
    ASSERT_TRUE(loop.runUntil([&] { return weak.expired(); }, kBound)) << "both answers are in";
    // The first request is not held back or replaced: both reach the server, and the older answer
    // is dropped on arrival.
    EXPECT_EQ(requested().size(), 2u);
    const std::string total = std::to_string(server.handler().catalogue().videos().size());
    // Each call resets the delegate, yet one page is reported. Counting the older answer as well
    // would add a second page event.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"reset", "reset", "page of 35: pages 1, total " + total}));
}

}  // namespace
