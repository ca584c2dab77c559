/*
 * Checks the contract of the asynchronous loader: its completion runs later, on the main thread,
 * with either a response or an error, and is released afterwards. load() sends a request, turns
 * the main run loop until the completion has stored its arguments, and hands them back for the
 * test to compare. The last test calls the loader directly, because it needs to watch the lifetime
 * of the completion itself.
 */
#include "tests/support/TestHttpServer.h"

#include "platform/core/RunLoop.h"
#include "platform/net/UrlLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

using net::HttpErrorKind;
using net::UrlLoader;
using net::UrlRequest;

namespace {

// An upper limit only: a wait ends as soon as its condition holds, so passing tests do not take
// this long.
constexpr core::TimeInterval kBound = 10.0;

// Keeps copies of the completion's arguments, so they can be examined after the callback has
// returned.
struct Completed {
    std::optional<net::UrlResponse> response;
    std::string data;
    std::optional<net::HttpError> error;
    std::thread::id thread;
};

class UrlLoaderTest : public ::testing::Test {
protected:
    // Sends the request and runs the main loop until its completion has run.
    std::optional<Completed> load(UrlRequest request) {
        std::optional<Completed> done;
        // True until the send call has returned. A completion that ran synchronously would still
        // see true and fail the expectation inside it.
        bool inside = true;
        UrlLoader::sendAsynchronousRequest(request, [&](const auto& response, const auto& data, const auto& error) {
            EXPECT_FALSE(inside) << "the completion ran inside sendAsynchronousRequest";
            done = Completed{response, std::string(data.begin(), data.end()), error, std::this_thread::get_id()};
        });
        inside = false;
        // If the bound runs out, done stays empty and is returned so; callers assert it before
        // looking inside.
        core::RunLoop::main().runUntil([&] { return done.has_value(); }, kBound);
        return done;
    }

    TestHttpServer server;
};

TEST_F(UrlLoaderTest, AnAnswerOfAnyStatusComesWithItsResponseAndNoError) {
    // finalPath is where the redirects end: "/redirect/2" must report the address of "/hello",
    // while the 404 and 500 rows keep their own path.
    struct Case { std::string path; int status; std::string_view body; std::string finalPath; };
    const Case cases[] = {
        {"/redirect/2", 200, TestHttpServer::kHelloBody, "/hello"},
        {"/missing", 404, TestHttpServer::kNotFoundPage, "/missing"},
        {"/fail", 500, TestHttpServer::kFailureBody, "/fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto done = load({server.url(c.path)});
        ASSERT_TRUE(done);
        EXPECT_EQ(done->thread, std::this_thread::get_id());
        EXPECT_FALSE(done->error);
        ASSERT_TRUE(done->response);
        EXPECT_EQ(done->response->statusCode, c.status);
        EXPECT_EQ(done->response->url, server.url(c.finalPath));
        EXPECT_EQ(done->response->headers.value("Content-Length"), std::to_string(c.body.size()));
        EXPECT_EQ(done->data, c.body);
    }
}

TEST_F(UrlLoaderTest, AFailureComesWithAnErrorAndNoResponse) {
    struct Case { UrlRequest request; HttpErrorKind kind; };
    // The 0.3 timeout of the "/silent" row is far below kBound, so the loader's own timeout is
    // seen before load() gives up.
    const Case cases[] = {
        {{"http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/"}, HttpErrorKind::ConnectionFailure},
        {{server.url("/cut")}, HttpErrorKind::ConnectionFailure},
        {{server.url("/silent"), net::UrlRequestCachePolicy::UseProtocolCachePolicy, 0.3}, HttpErrorKind::TimedOut},
        {{server.url("/loop")}, HttpErrorKind::Other},
        // A page address whose source was no address at all.
        {{"not a feed&page=1&pageSize=35"}, HttpErrorKind::BadAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.url);
        const auto done = load(c.request);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->thread, std::this_thread::get_id());
        EXPECT_FALSE(done->response);
        EXPECT_TRUE(done->data.empty());
        ASSERT_TRUE(done->error);
        EXPECT_EQ(done->error->kind, c.kind) << done->error->description;
    }
}

// A page fetcher is kept alive by the completion it hands over, so the completion must go once it has
// run, and on the main thread, where the fetcher lives.
TEST_F(UrlLoaderTest, TheCompletionIsReleasedOnTheMainThreadOnceItHasRun) {
    struct Owner {
        std::thread::id* releasedOn;
        ~Owner() { *releasedOn = std::this_thread::get_id(); }
    };
    // A default id equals that of no running thread, so the comparison at the end fails unless
    // ~Owner has written a real one.
    std::thread::id releasedOn;
    bool ran = false;
    auto owner = std::shared_ptr<Owner>(new Owner{&releasedOn});
    std::weak_ptr<Owner> watched = owner;
    // The lambda holds owner by value: after the reset below, the completion is the only thing
    // that keeps the Owner alive.
    UrlLoader::sendAsynchronousRequest({server.url("/hello")},
                                       [owner, &ran](const auto&, const auto&, const auto&) { ran = true; });
    owner.reset();
    // Still alive here, as the main loop has not been turned since the send.
    EXPECT_FALSE(watched.expired());
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return watched.expired(); }, kBound));
    // Shows that the completion was released after running, not dropped without a call.
    EXPECT_TRUE(ran);
    EXPECT_EQ(releasedOn, std::this_thread::get_id());
}

}  // namespace
