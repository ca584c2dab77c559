/*
 * Runs an HTTP client against a small server owned by the fixture and checks what the request's
 * delegate is told. A test starts a request, then runs the main run loop until a recorder has
 * appended a copy of the outcome to a shared list, and examines that copy or the request itself.
 * Outcomes arrive through the run loop, so waiting always means running it, under one common
 * bound. To show that no second call comes, a test first lets go of the request, waits until the
 * client has done so too, and then counts the list.
 */
#include "tests/support/TestHttpServer.h"

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpRequestDelegate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using net::HttpErrorKind;
using net::HttpRequest;

namespace {

constexpr core::TimeInterval kBound = 10.0;  // generous: the sanitizer build is slow

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// What the delegate was told, as seen at the time of the call. It outlives the delegate.
struct Call {
    // Serves only to tell requests apart. It may dangle once the request is released, so compare
    // it and do not follow it.
    const HttpRequest* request;
    bool finished;
    std::thread::id thread;
    int status;
    std::string body;
    std::string url;
    std::optional<net::HttpError> error;
};

// Both callbacks end in record(), so a Call from either carries the same fields and differs in its
// finished flag.
class Recorder : public net::HttpRequestDelegate {
public:
    explicit Recorder(std::shared_ptr<std::vector<Call>> calls) : calls_(std::move(calls)) {}
    void requestFinished(HttpRequest& request) override { record(request, true); }
    void requestFailed(HttpRequest& request) override { record(request, false); }

private:
    // Copies status, body, address and error at once, so a Call stays readable after its request
    // has been destroyed.
    void record(HttpRequest& request, bool finished) {
        calls_->push_back({&request, finished, std::this_thread::get_id(), request.responseStatusCode(),
                           text(request.responseData()), request.url(), request.error()});
    }
    std::shared_ptr<std::vector<Call>> calls_;
};

class HttpRequestTest : public ::testing::Test {
protected:
    // The delegate goes in before the start, so no outcome can come up while the request has
    // nobody to tell. The fixture keeps its own reference to the delegate, and
    // ADeadDelegateIsToldNothing depends on being able to drop it.
    std::shared_ptr<HttpRequest> start(const std::string& url,
                                       core::TimeInterval timeOut = HttpRequest::kDefaultTimeOutSeconds) {
        auto request = HttpRequest::create(url);
        request->setTimeOutSeconds(timeOut);
        request->setDelegate(delegate);
        request->startAsynchronous();
        return request;
    }

    // The pointers lead into the shared vector, and a later push_back may move its elements. Use
    // them before the run loop runs again.
    std::vector<const Call*> callsFor(const HttpRequest* request) const {
        std::vector<const Call*> found;
        for (const Call& call : *calls)
            if (call.request == request) found.push_back(&call);
        return found;
    }

    // Returns at the first call for the request, or false when the bound runs out. It says nothing
    // about a second call, which is why tests go on to runUntilReleased() and a count.
    bool runUntilCalled(const HttpRequest* request) {
        return core::RunLoop::main().runUntil([&] { return !callsFor(request).empty(); }, kBound);
    }

    // Drops the caller's reference and waits until the client has let go too: by then every call the
    // client could make for the request has been made.
    bool runUntilReleased(std::shared_ptr<HttpRequest>& request) {
        // The caller's pointer is emptied through the reference, so the request can't be used
        // afterwards. Another owner anywhere would keep the weak pointer from expiring, and the
        // wait would end with false.
        std::weak_ptr<HttpRequest> watched = request;
        request.reset();
        return core::RunLoop::main().runUntil([&] { return watched.expired(); }, kBound);
    }

    TestHttpServer server;
    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>(calls);
    // Taken while the fixture is built, on the thread that also runs the test body and its run
    // loop.
    const std::thread::id mainThread = std::this_thread::get_id();
};

// A 404 or 500 is still a complete answer: it must arrive through requestFinished with its own
// body and no error.
TEST_F(HttpRequestTest, AWholeAnswerOfAnyStatusFinishesWithItsBodyOnTheMainThread) {
    struct Case { std::string path; int status; std::string_view body; std::string contentType; };
    const Case cases[] = {
        {"/hello", 200, TestHttpServer::kHelloBody, "text/plain"},
        {"/missing", 404, TestHttpServer::kNotFoundPage, "text/html"},
        {"/fail", 500, TestHttpServer::kFailureBody, "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        calls->clear();  // a released request's address may come again
        auto request = start(server.url(c.path));
        ASSERT_TRUE(runUntilCalled(request.get()));
        const Call& call = *callsFor(request.get()).front();
        EXPECT_TRUE(call.finished);
        EXPECT_EQ(call.thread, mainThread);
        EXPECT_EQ(call.status, c.status);
        EXPECT_EQ(call.body, c.body);
        EXPECT_FALSE(call.error);
        // The odd capitals make this lookup depend on header names being matched without regard to
        // case.
        EXPECT_EQ(request->responseHeaders().value("content-TYPE"), c.contentType);
        EXPECT_EQ(request->url(), server.url(c.path));
        ASSERT_TRUE(runUntilReleased(request));
        EXPECT_EQ(calls->size(), 1u);
    }
}

// Starts all the cases together and only then runs the loop. Two pairs of cases enclose a limit
// from both sides: kMaxRedirects - 1 finishes where kMaxRedirects fails, and a body of exactly
// kMaxBodyBytes finishes where one more byte fails, both failures being of kind Other.
TEST_F(HttpRequestTest, EveryRequestGetsExactlyOneCallNeverDuringItsStart) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/hello";
    const std::size_t limit = net::HttpClient::kMaxBodyBytes;
    // No failure means the request must finish, which includes the 404 case. The two cases that
    // wait for a time-out use 0.3 s, so they end long before the common bound.
    struct Case { std::string url; core::TimeInterval timeOut; std::optional<HttpErrorKind> failure; };
    const Case cases[] = {
        {server.url("/hello"), 5, std::nullopt},
        {server.url("/missing"), 5, std::nullopt},
        {server.url("/redirect/" + std::to_string(HttpRequest::kMaxRedirects - 1)), 5, std::nullopt},
        {server.url("/big/" + std::to_string(limit)), 5, std::nullopt},
        {refused, 5, HttpErrorKind::ConnectionFailure},
        {server.url("/cut"), 5, HttpErrorKind::ConnectionFailure},
        {server.url("/cut-chunked"), 5, HttpErrorKind::ConnectionFailure},
        {server.url("/silent"), 0.3, HttpErrorKind::TimedOut},
        {server.url("/stall"), 0.3, HttpErrorKind::TimedOut},
        {server.url("/loop"), 5, HttpErrorKind::Other},
        {server.url("/to-file"), 5, HttpErrorKind::Other},
        {server.url("/garbage"), 5, HttpErrorKind::Other},
        {server.url("/redirect/" + std::to_string(HttpRequest::kMaxRedirects)), 5, HttpErrorKind::Other},
        {server.url("/big/" + std::to_string(limit + 1)), 5, HttpErrorKind::Other},
        {"", 5, HttpErrorKind::BadAddress},
        {"not an address", 5, HttpErrorKind::BadAddress},
        {"127.0.0.1/hello", 5, HttpErrorKind::BadAddress},
        {"http://exa mple.com/", 5, HttpErrorKind::BadAddress},
        {"http://127.0.0.1/caf\u00e9?q=s\u00fc\u00df", 5, HttpErrorKind::BadAddress},  // unencoded text
        {"http://", 5, HttpErrorKind::BadAddress},
        {"ftp://127.0.0.1/file", 5, HttpErrorKind::BadAddress},
        {"file:///etc/passwd", 5, HttpErrorKind::BadAddress},
    };
    // Holding all the requests keeps their addresses distinct, so callsFor() can't mix up two
    // cases.
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const Case& c : cases) requests.push_back(start(c.url, c.timeOut));
    // The run loop has not run yet, so the list must be empty even for addresses that could be
    // refused on the spot.
    EXPECT_TRUE(calls->empty()) << "a call arrived inside startAsynchronous";

    auto allCalled = [&] {
        for (const auto& request : requests)
            if (callsFor(request.get()).empty()) return false;
        return true;
    };
    ASSERT_TRUE(core::RunLoop::main().runUntil(allCalled, kBound));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        const Call& call = *callsFor(requests[i].get()).front();
        EXPECT_EQ(call.thread, mainThread);
        EXPECT_EQ(call.finished, !cases[i].failure);
        EXPECT_EQ(call.error.has_value(), cases[i].failure.has_value());
        // Both sides are tested before either is dereferenced; a mismatch has already been
        // reported by the expectation above.
        if (cases[i].failure && call.error) {
            EXPECT_EQ(call.error->kind, *cases[i].failure) << call.error->description;
            EXPECT_FALSE(call.error->description.empty());
        }
    }
    for (auto& request : requests) ASSERT_TRUE(runUntilReleased(request));
    // Each request is known to have at least one call by now, so a total equal to the number of
    // cases, 22, leaves exactly one for each.
    EXPECT_EQ(calls->size(), std::size(cases)) << "a request was told twice";
}

TEST_F(HttpRequestTest, TheTimeOutCountsSecondsWithoutDataNotTheWholeAnswer) {
    using Clock = std::chrono::steady_clock;
    constexpr core::TimeInterval timeOut = 0.3;
    // Read before the start, so the measured span covers the whole wait and can't come out short
    // of the time-out. Only the lower limit is checked, because a slow machine may add any amount
    // on top.
    const auto begin = Clock::now();
    auto silent = start(server.url("/silent"), timeOut);
    ASSERT_TRUE(runUntilCalled(silent.get()));
    const double waited = std::chrono::duration<double>(Clock::now() - begin).count();
    EXPECT_GE(waited, timeOut);
    ASSERT_TRUE(silent->error());
    EXPECT_EQ(silent->error()->kind, HttpErrorKind::TimedOut);
    EXPECT_EQ(silent->error()->description, "The request timed out");
    EXPECT_EQ(silent->error()->code(), 2);

    // A byte every 50 ms keeps a request with a 0.5 s time-out alive for the whole second it takes.
    auto drip = start(server.url("/drip"), 0.5);
    ASSERT_TRUE(runUntilCalled(drip.get()));
    // The streamed description is evaluated only if the expectation fails, and in that case the
    // request is expected to have an error to read.
    EXPECT_TRUE(callsFor(drip.get()).front()->finished) << drip->error()->description;
    EXPECT_EQ(drip->responseData().size(), TestHttpServer::kDripPieces);
}

// Covers cancelling at three moments: while running, after the end, and before the start.
TEST_F(HttpRequestTest, CancelFailsARunningRequestOnceAndLeavesAnEndedOneAlone) {
    auto running = start(server.url("/silent"));
    // Waits until the server has the request, so that the cancel meets one that is really under
    // way.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return server.requestsReceived() == 1; }, kBound));
    running->cancel();
    ASSERT_TRUE(runUntilCalled(running.get()));
    EXPECT_FALSE(callsFor(running.get()).front()->finished);
    EXPECT_EQ(running->error()->kind, HttpErrorKind::Cancelled);
    EXPECT_EQ(running->error()->code(), 4);
    // Must add no further call. The total of three at the end of the test would show one.
    running->cancel();

    auto ended = start(server.url("/hello"));
    ASSERT_TRUE(runUntilCalled(ended.get()));
    ended->cancel();
    EXPECT_FALSE(ended->error());

    // Built by hand, because start() would set the request going before it could be cancelled. The
    // later startAsynchronous() must still report Cancelled to the delegate instead of staying
    // silent.
    auto early = HttpRequest::create(server.url("/hello"));
    early->setDelegate(delegate);
    early->cancel();
    early->startAsynchronous();
    ASSERT_TRUE(runUntilCalled(early.get()));
    EXPECT_EQ(early->error()->kind, HttpErrorKind::Cancelled);

    ASSERT_TRUE(runUntilReleased(running));
    ASSERT_TRUE(runUntilReleased(ended));
    ASSERT_TRUE(runUntilReleased(early));
    ASSERT_EQ(calls->size(), 3u);
    // Each request was waited for before the next one started, so the calls lie in the order
    // running, ended, early, and index 1 is the one that finished.
    EXPECT_TRUE((*calls)[1].finished);
}

TEST_F(HttpRequestTest, ADeadDelegateIsToldNothing) {
    auto request = start(server.url("/hello"));
    // Comes before the run loop runs, so no outcome has been delivered yet. The list belongs to
    // the fixture as well and can still be read afterwards.
    delegate.reset();
    ASSERT_TRUE(runUntilReleased(request));
    EXPECT_TRUE(calls->empty());
}

TEST_F(HttpRequestTest, TheClientKeepsARequestAliveThatNoCallerHolds) {
    std::weak_ptr<HttpRequest> watched;
    {
        auto request = start(server.url("/redirect/1"));
        watched = request;
    }
    // The only local owner is gone with the block, so a live request here means the client holds
    // it.
    ASSERT_FALSE(watched.expired());
    // Waits on the list as a whole, since there is no request pointer left to search for and only
    // one request was started.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return !calls->empty(); }, kBound));
    EXPECT_TRUE(calls->front().finished);
    EXPECT_EQ(calls->front().body, TestHttpServer::kHelloBody);
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return watched.expired(); }, kBound))
        << "the client holds a delivered request";
}

// After the redirects url() names the last address while originalUrl() keeps the first one.
TEST_F(HttpRequestTest, RedirectsLeadToTheFinalAddressAndItsHeadersAlone) {
    auto request = start(server.url("/redirect/3"));
    ASSERT_TRUE(runUntilCalled(request.get()));
    ASSERT_FALSE(request->error());
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->originalUrl(), server.url("/redirect/3"));
    EXPECT_EQ(request->url(), server.url("/hello"));
    EXPECT_EQ(request->responseHeaders().value("x-final"), "yes");
    EXPECT_FALSE(request->responseHeaders().contains("X-Hop")) << "a redirect's headers leaked into the answer";
    EXPECT_EQ(text(request->responseData()), TestHttpServer::kHelloBody);
}

TEST_F(HttpRequestTest, ManyConcurrentRequestsAllComplete) {
    constexpr int count = 60;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < count; ++i) {
        // Gives 20 requests to each path. For i = 4 the remainder is 1, so it asks for /missing,
        // and the size check below picks the 404 page by the same rule.
        const char* path = i % 3 == 0 ? "/hello" : i % 3 == 1 ? "/missing" : "/drip";
        requests.push_back(start(server.url(path)));
    }
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return calls->size() >= count; }, kBound));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const auto found = callsFor(requests[i].get());
        // The wait above counts calls in total, so this is what catches one request told twice
        // while another was told nothing.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(found.front()->finished);
        const std::size_t expected = i % 3 == 0   ? TestHttpServer::kHelloBody.size()
                                     : i % 3 == 1 ? TestHttpServer::kNotFoundPage.size()
                                                  : TestHttpServer::kDripPieces;
        EXPECT_EQ(found.front()->body.size(), expected);
    }
}

// Each request is finished and released before the next starts, so the connection is free for
// reuse: three requests, one accepted connection. Overlapping requests would not show this.
TEST_F(HttpRequestTest, RequestsToOneHostShareAConnection) {
    for (int i = 0; i < 3; ++i) {
        auto request = start(server.url("/hello"));
        ASSERT_TRUE(runUntilCalled(request.get()));
        ASSERT_TRUE(runUntilReleased(request));
    }
    EXPECT_EQ(server.requestsReceived(), 3);
    EXPECT_EQ(server.connectionsAccepted(), 1);
}

// The process ends while a request waits for an answer that never comes: the client's worker must stop
// and the process exit normally instead of hanging or crashing in static destruction.
TEST_F(HttpRequestTest, TheProcessEndsWhileARequestRuns) {
    // The threadsafe style runs the test program anew for the child process, so the child has its
    // own server and client threads. A plain fork would carry over only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child. It exits with 0 only if the server got the request and no
    // outcome was delivered, so a request that ended early counts as a failure. std::exit destroys
    // static objects but not locals, so the request is still held while the statics go.
    EXPECT_EXIT(
        {
            auto request = start(server.url("/silent"));
            core::RunLoop::main().runUntil([&] { return server.requestsReceived() == 1; }, kBound);
            std::exit(server.requestsReceived() == 1 && calls->empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
