/*
 * Checks what a URL connection tells its delegate: a response for an answer of any status, an
 * error when no usable answer comes, and nothing more after a cancel. run() starts a connection
 * with a new Probe and turns the main run loop until the first callback; the tests then read what
 * the probe kept. The servers are local, so each case sets up the answer it needs.
 */
#include "tests/support/FaultyMediaServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestHttpServer.h"

#include "platform/core/RunLoop.h"
#include "platform/net/UrlConnection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

class Probe : public net::UrlConnectionDelegate {
public:
    // Cancelling from inside the response callback is the default, because these tests want the
    // head of the answer and not its body.
    bool cancelOnResponse = true;
    std::optional<net::UrlResponse> response;
    std::optional<net::HttpError> error;
    // Counts callbacks of every kind: run() waits for the first one, and a test can tell whether
    // another followed.
    int calls = 0;

    void didReceiveResponse(net::UrlConnection& connection, const net::UrlResponse& answer) override {
        ++calls;
        response = answer;
        if (cancelOnResponse) connection.cancel();
    }
    void didFailWithError(net::UrlConnection&, const net::HttpError& failure) override {
        ++calls;
        error = failure;
    }
    void connectionDidFinishLoading(net::UrlConnection&) override { ++calls; }
};

class UrlConnectionTest : public ::testing::Test {
protected:
    std::shared_ptr<Probe> run(const std::string& url) {
        auto delegate = std::make_shared<Probe>();
        net::UrlConnection::connectionWithRequest({url}, delegate);
        // Running out of time is a non-fatal failure here, and the probe is still returned with
        // neither response nor error. Callers therefore assert the optional they need before
        // reading it.
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return delegate->calls > 0; }, 10));
        return delegate;
    }
};

TEST_F(UrlConnectionTest, TheHeadOfTheLastAnswerGivesNameLengthAndAddressWithoutItsBody) {
    TemporaryFolder media{"tovix-media"};
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the server starts.
    std::ofstream(media / "clip.mp4", std::ios::binary) << std::string(123456, 'm');
    NginxServer nginx(media.path());
    FaultyMediaServer faulty;
    faulty.stallAt = 0;  // a probe that waited for a byte of the body would never answer

    struct Case { std::string url; std::string name; std::int64_t length; std::string finalUrl; };
    // The second row's name differs from the last part of its path, so it cannot have been taken
    // from the address. The third expects the address after the redirects, not the one asked for.
    const Case cases[] = {
        {nginx.url("/clip.mp4"), "clip.mp4", 123456, nginx.url("/clip.mp4")},
        {nginx.url("/named/clip.mp4"), "suggested.bin", 123456, nginx.url("/named/clip.mp4")},
        {nginx.url("/redirect/5/clip.mp4"), "clip.mp4", 123456, nginx.url("/clip.mp4")},
        {faulty.url(), "file.bin", std::int64_t(FaultyMediaServer::kLength), faulty.url()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto delegate = run(c.url);
        ASSERT_TRUE(delegate->response);
        EXPECT_EQ(delegate->response->statusCode, 200);
        EXPECT_EQ(delegate->response->suggestedFilename(), c.name);
        EXPECT_EQ(delegate->response->expectedContentLength(), c.length);
        EXPECT_EQ(delegate->response->url, c.finalUrl);
        // Gives a callback that is still queued its chance to run; without this turn of the loop
        // the count of 1 would prove little.
        core::RunLoop::main().runPending();
        EXPECT_EQ(delegate->calls, 1) << "a cancelled connection tells nothing more";
    }
    faulty.stallAt = -1;
    faulty.unsized = true;
    auto unsized = run(faulty.url());
    ASSERT_TRUE(unsized->response);
    EXPECT_EQ(unsized->response->expectedContentLength(), -1);
}

TEST_F(UrlConnectionTest, AnErrorPageIsAnAnswerAndANoConnectionIsAFailure) {
    TestHttpServer server;
    auto missing = run(server.url("/missing"));
    ASSERT_TRUE(missing->response);
    EXPECT_EQ(missing->response->statusCode, 404);
    EXPECT_EQ(missing->response->suggestedFilename(), "missing");

    auto refused = run("http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/a.mp4");
    EXPECT_FALSE(refused->response);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->kind, net::HttpErrorKind::ConnectionFailure);

    // In the test above /redirect/5 still reaches its file, while /redirect/6 must end in an error
    // with no response; together they fix the limit.
    auto tooMany = run(server.url("/redirect/6"));
    EXPECT_FALSE(tooMany->response);
    ASSERT_TRUE(tooMany->error);
}

}  // namespace
