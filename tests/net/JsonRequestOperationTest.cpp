// The JSON request operation against a real server on 127.0.0.1: which answers succeed, where the
// callbacks and the decoding run, its bounds and its cancel.

#include "platform/core/RunLoop.h"
#include "platform/net/JsonRequestOperation.h"
#include "platform/server/Handler.h"
#include "platform/server/ServerThread.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using net::JsonRequestFailure;
using net::JsonRequestOperation;
using server::Response;

namespace {

constexpr core::TimeInterval kBound = 10.0;  // generous: the sanitizer build is slow
// Tests read the title "a" back out of this to prove that the decoded value is the one sent.
constexpr const char* kDocument = R"({"data": {"content": [{"title": "a"}]}})";

// Answers each path with the response the test put under it; 404 for the rest.
class TableHandler final : public server::Handler {
public:
    // Keeps a reference, not a copy, so entries that a test adds after the server has started are
    // found too. The map must outlive the handler. Access takes no lock here; the tests put an
    // entry in before they start the request that needs it.
    explicit TableHandler(const std::map<std::string, Response>& answers) : answers_(answers) {}
    std::optional<Response> respond(const server::Request& request) override {
        // Matches the request target exactly as a whole.
        auto it = answers_.find(request.target);
        if (it == answers_.end()) return Response::error(404, "Not Found");
        // Hands out a copy, so one entry can answer repeated requests, as /values does three
        // times.
        return it->second;
    }

private:
    const std::map<std::string, Response>& answers_;
};

// An empty contentType leaves the header out altogether instead of sending an empty one; the
// /no-type case needs that.
Response answer(unsigned status, std::string contentType, std::string body) {
    Response response;
    response.status = status;
    if (!contentType.empty()) response.headers.emplace_back("Content-Type", std::move(contentType));
    response.body = std::move(body);
    return response;
}

// A success fills json and status. A failure fills failure, and status only if a response came
// with it. The callbacks fill this by position, so a change in the order of the fields must be
// carried over to them.
struct Outcome {
    bool succeeded = false;
    std::optional<core::Value> json;
    std::optional<JsonRequestFailure> failure;
    std::optional<int> status;
    std::thread::id thread;
};

// Each test gets its own server and table. Operations report into a vector shared with their
// callbacks, which therefore stays valid however long an operation lives.
class JsonRequestOperationTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port. url() reads the number back from the server, so it
    // is of use only after this.
    void SetUp() override { server.start(0); }
    // Stops the server while the table its handlers refer to still exists.
    void TearDown() override { server.stop(); }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }

    // Starts an operation for `path` that records its outcomes in `outcomes`.
    std::shared_ptr<JsonRequestOperation> start(const std::string& path,
                                                 const std::shared_ptr<std::vector<Outcome>>& outcomes,
                                                 std::size_t maxBodyBytes = JsonRequestOperation::kDefaultMaxBodyBytes,
                                                 std::size_t maxValues = JsonRequestOperation::kDefaultMaxValues) {
        // Both callbacks note the thread they run on, so a test can check that they arrive on the
        // main one.
        auto operation = JsonRequestOperation::create(
            net::UrlRequest{.url = url(path)},
            [outcomes](const net::UrlRequest&, const net::UrlResponse& response, const core::Value& json) {
                outcomes->push_back({true, json, std::nullopt, response.statusCode, std::this_thread::get_id()});
            },
            [outcomes](const net::UrlRequest&, const std::optional<net::UrlResponse>& response,
                       const JsonRequestFailure& failure) {
                outcomes->push_back({false, std::nullopt, failure,
                                     response ? std::optional(response->statusCode) : std::nullopt,
                                     std::this_thread::get_id()});
            });
        // The bounds are set before start(), so they are in place for the whole transfer and
        // decoding.
        operation->setMaxBodyBytes(maxBodyBytes);
        operation->setMaxValues(maxValues);
        operation->start();
        return operation;
    }

    // One operation for `path`, its outcome once it has been handed over and the operation let go.
    std::vector<Outcome> outcomesOf(const std::string& path,
                                    std::size_t maxBodyBytes = JsonRequestOperation::kDefaultMaxBodyBytes,
                                    std::size_t maxValues = JsonRequestOperation::kDefaultMaxValues) {
        // Shared with the callbacks, so an operation that outlasts the wait below can still write
        // to it after this method has returned.
        auto outcomes = std::make_shared<std::vector<Outcome>>();
        std::weak_ptr<JsonRequestOperation> operation = start(path, outcomes, maxBodyBytes, maxValues);
        // Held by nobody here: the operation keeps itself until it is done, then goes.
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return operation.expired(); }, kBound)) << path;
        // If the wait ran out, this is whatever has been recorded so far, and the callers' size
        // checks notice a missing outcome.
        return *outcomes;
    }

    // Declared before the server and so destroyed after it, because the handlers the server's
    // factory makes refer to this map.
    std::map<std::string, Response> answers;
    server::ServerThread server{[this] { return std::make_shared<TableHandler>(answers); }};
    const std::thread::id mainThread = std::this_thread::get_id();
};

// Status, content type and body must all be acceptable. The table goes to the edges of each: 299
// succeeds and 300 fails, while the type may carry a charset, capitals or outer spaces, yet
// application/jsonp is not taken for application/json.
TEST_F(JsonRequestOperationTest, OnlyA2xxJsonAnswerThatDecodesSucceeds) {
    using Reason = JsonRequestFailure::Reason;
    struct Case {
        std::string path;
        Response response;
        std::optional<Reason> failure;  // none: success
    };
    // Each failing case has just one thing wrong. The status cases carry a good type and document,
    // the type cases have status 200 and a good document, and the decode cases have a good status
    // and type. The reported reason therefore shows which check refused the answer.
    const std::vector<Case> cases = {
        {"/ok", answer(200, "application/json", kDocument), std::nullopt},
        {"/created", answer(201, "application/json", kDocument), std::nullopt},
        {"/last-2xx", answer(299, "application/json", kDocument), std::nullopt},
        {"/charset", answer(200, "application/json; charset=utf-8", kDocument), std::nullopt},
        {"/upper", answer(200, " Application/JSON ", kDocument), std::nullopt},
        {"/text-json", answer(200, "text/json", kDocument), std::nullopt},
        {"/javascript", answer(200, "text/javascript", kDocument), std::nullopt},
        {"/array-root", answer(200, "application/json", "[1, 2]"), std::nullopt},
        {"/server-error", answer(500, "application/json", kDocument), Reason::Status},
        {"/not-found", answer(404, "application/json", kDocument), Reason::Status},
        {"/no-content-yet", answer(300, "application/json", kDocument), Reason::Status},
        {"/html", answer(200, "text/html", kDocument), Reason::ContentType},
        {"/plain", answer(200, "text/plain", kDocument), Reason::ContentType},
        {"/no-type", answer(200, "", kDocument), Reason::ContentType},
        {"/json-prefix", answer(200, "application/jsonp", kDocument), Reason::ContentType},
        {"/truncated", answer(200, "application/json", R"({"data": {"content": [)"), Reason::Decode},
        {"/empty", answer(200, "application/json", ""), Reason::Decode},
        {"/html-body", answer(200, "application/json", "<html></html>"), Reason::Decode},
    };
    // The whole table is filled before the first request goes out, so it doesn't change while the
    // server may be reading it.
    for (const Case& c : cases) answers[c.path] = c.response;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<Outcome> outcomes = outcomesOf(c.path);
        ASSERT_EQ(outcomes.size(), 1u) << "exactly one callback";
        const Outcome& outcome = outcomes.front();
        EXPECT_EQ(outcome.thread, mainThread);
        // Holds for failures as well: a refused answer still passes its response to the failure
        // callback.
        EXPECT_EQ(outcome.status, int(c.response.status));
        if (!c.failure) {
            ASSERT_TRUE(outcome.succeeded);
            ASSERT_TRUE(outcome.json);
            // This document is an array at its root and has no "data" to look into, so only its
            // kind is checked.
            if (c.path == "/array-root")
                EXPECT_TRUE(outcome.json->isArray());
            else
                EXPECT_EQ((*outcome.json)["data"]["content"][0]["title"].text(), "a");
        } else {
            ASSERT_FALSE(outcome.succeeded);
            EXPECT_EQ(outcome.failure->reason, *c.failure);
            EXPECT_FALSE(outcome.failure->description.empty());
        }
    }
}

TEST_F(JsonRequestOperationTest, NoAnswerFailsAsATransferWithoutAResponse) {
    auto outcomes = std::make_shared<std::vector<Outcome>>();
    // Created directly, because start() always aims at the running server and this needs a port
    // where nothing listens.
    auto operation = JsonRequestOperation::create(
        net::UrlRequest{.url = "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/cats"}, {},
        [outcomes](const net::UrlRequest& request, const std::optional<net::UrlResponse>& response,
                   const JsonRequestFailure& failure) {
            EXPECT_FALSE(response);
            EXPECT_NE(request.url.find("/cats"), std::string::npos);
            outcomes->push_back({false, std::nullopt, failure, std::nullopt, std::this_thread::get_id()});
        });
    operation->start();
    // The test keeps the operation, so it can't wait for it to expire and asks isFinished()
    // instead. The single outcome must be recorded by the time that turns true.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return operation->isFinished(); }, kBound));
    ASSERT_EQ(outcomes->size(), 1u);
    EXPECT_EQ(outcomes->front().failure->reason, JsonRequestFailure::Reason::Transfer);
    // A failed transfer must bring along the underlying HTTP error, whose kind tells a refused
    // connection from other causes.
    ASSERT_TRUE(outcomes->front().failure->transferError);
    EXPECT_EQ(outcomes->front().failure->transferError->kind, net::HttpErrorKind::ConnectionFailure);
}

TEST_F(JsonRequestOperationTest, AnswersPastTheBoundsFailWithoutBeingKept) {
    // 100 values (99 numbers and their array) in 199 bytes: [0,0,...,0].
    std::string hundred = "[0";
    // Adds 98 more zeros of two characters each: 2 + 196 + 1 gives the 199 bytes, and 99 numbers
    // plus the array give the 100 values.
    for (int i = 1; i < 99; ++i) hundred += ",0";
    hundred += "]";
    answers["/values"] = answer(200, "application/json", hundred);

    // Both bounds are met exactly, which must still succeed: they are inclusive.
    const auto withinBoth = outcomesOf("/values", hundred.size(), 100);
    ASSERT_EQ(withinBoth.size(), 1u);
    EXPECT_TRUE(withinBoth.front().succeeded);

    // The body still fits its bound, so the count of values alone is exceeded, and the failure
    // comes from the decoding.
    const auto tooManyValues = outcomesOf("/values", hundred.size(), 99);
    ASSERT_EQ(tooManyValues.size(), 1u);
    ASSERT_FALSE(tooManyValues.front().succeeded);
    EXPECT_EQ(tooManyValues.front().failure->reason, JsonRequestFailure::Reason::Decode);

    // With 198 bytes allowed the body is one too long. That fails as a transfer, although the same
    // document would decode within its 100 values.
    const auto tooLong = outcomesOf("/values", hundred.size() - 1, 100);
    ASSERT_EQ(tooLong.size(), 1u);
    ASSERT_FALSE(tooLong.front().succeeded);
    EXPECT_EQ(tooLong.front().failure->reason, JsonRequestFailure::Reason::Transfer);
}

TEST_F(JsonRequestOperationTest, ACancelledOperationCallsNothing) {
    answers["/slow"] = answer(200, "application/json", kDocument);
    // Holds the answer back for 200 ms, so the cancel comes well before it.
    answers["/slow"].delivery = Response::Delivery::AfterDelay;
    answers["/slow"].delay = std::chrono::milliseconds(200);
    answers["/ok"] = answer(200, "application/json", kDocument);

    // Cancelled while a slow answer is on its way, and before a quick one has been taken.
    for (const char* path : {"/slow", "/ok"}) {
        SCOPED_TRACE(path);
        auto outcomes = std::make_shared<std::vector<Outcome>>();
        std::weak_ptr<JsonRequestOperation> watched;
        {
            auto operation = start(path, outcomes);
            watched = operation;
            // The run loop has not run since the start, so neither callback can have been
            // delivered through it yet. The operation must count as finished at once, without
            // waiting for the server.
            operation->cancel();
            EXPECT_TRUE(operation->isCancelled());
            EXPECT_TRUE(operation->isFinished());
            operation->start();  // does nothing
        }
        // Waits until the operation has been let go before looking at the outcomes, so a callback
        // that came late would be seen.
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return watched.expired(); }, kBound));
        EXPECT_TRUE(outcomes->empty());
    }
}

}  // namespace
