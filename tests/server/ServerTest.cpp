// The server core over real sockets: the protocol rules every answer follows.
#include "tests/server/ServerFixture.h"

#include "platform/core/RunLoop.h"
#include "platform/server/Server.h"

#include <ctime>
#include <future>
#include <regex>
#include <stdexcept>

namespace servertest {
namespace {

using server::Response;

// Seconds between the Date line and now; a large number for a Date line that does not parse.
double secondsOff(const std::string& date) {
    // Stricter than strptime, which also takes one-digit days and names in other letter case.
    // Static, so the pattern is compiled once.
    static const std::regex format(R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d GMT)");
    if (!std::regex_match(date, format)) return 1e9;
    std::tm parts{};
    if (!strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts)) return 1e9;
    // timegm reads the fields as UTC; mktime would apply the local zone and could be hours off.
    return std::abs(std::difftime(timegm(&parts), std::time(nullptr)));
}

// Sends five requests over one connection: three that each wait for their answer, then two in a
// single write. The count of one connection at the end shows that none of them opened another.
TEST_F(ServerTest, KeepsTheConnectionAndDatesEveryAnswer) {
    start();
    RawClient client(port());
    ASSERT_TRUE(client.connected());
    for (const char* target : {"/one", "/two?x=1", "/three"}) {
        SCOPED_TRACE(target);
        auto reply = client.request("GET", target);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body, "ok");
        EXPECT_LT(secondsOff(reply->header("Date")), 60) << reply->header("Date");
        EXPECT_EQ(reply->header("Server"), "test-server");
        EXPECT_FALSE(reply->has("Connection"));
    }
    // Requests sent back to back are answered in order.
    client.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /b HTTP/1.1\r\nHost: x\r\n\r\n");
    // Both answers must be taken before the log is read, or the last event might still belong to
    // /a.
    ASSERT_TRUE(client.receive());
    ASSERT_TRUE(client.receive());
    EXPECT_EQ(server->connectionCount(), 1u);
    EXPECT_EQ(script->events().back(), "respond GET /b");

    // The answers the server makes itself are dated too, and close.
    RawClient refused(port());
    // Lacks the Host line that HTTP/1.1 demands, so the 400 comes from the server and not from the
    // script.
    refused.send("GET / HTTP/1.1\r\n\r\n");
    auto reply = refused.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    EXPECT_LT(secondsOff(reply->header("Date")), 60);
    EXPECT_EQ(reply->header("Connection"), "close");
    EXPECT_TRUE(refused.closedByServer());
}

// Each case gets a connection of its own, since half of them end with the server closing it.
TEST_F(ServerTest, HostIsNeededFromHttp11AndKeepAliveFollowsTheVersion) {
    start();
    struct Case {
        const char* name;
        std::string request;
        int status;
        bool closes;
    };
    const Case cases[] = {
        {"1.1 with Host", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 200, false},
        {"1.1 without Host", "GET / HTTP/1.1\r\n\r\n", 400, true},
        {"1.1 asking to close", "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 200, true},
        {"1.0 without Host", "GET / HTTP/1.0\r\n\r\n", 200, true},
        {"1.0 asking to keep alive", "GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200, false},
        {"not HTTP", "HELLO THERE\r\n\r\n", 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port());
        client.send(c.request);
        auto reply = client.receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (c.closes) {
            EXPECT_TRUE(client.closedByServer());
        } else {
            // A second answer on the same connection proves that it stayed open, with no need to
            // wait and see whether a close comes.
            auto again = client.request("GET", "/again");
            ASSERT_TRUE(again);
            EXPECT_EQ(again->status, 200);
        }
    }
}

TEST_F(ServerTest, AnswersExpectContinueBeforeTheBodyComes) {
    // Sets the border for both halves of the test: 5 bytes are let in, and 101 is the first length
    // over the limit.
    script->bodyLimit = 100;
    start();
    RawClient client(port());
    client.send("POST /echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n");
    auto interim = client.receive();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->status, 100);
    // No "piece" or "respond" can be there yet, because the client has not sent the body. The
    // handler hears the announced length before the client is told to go on.
    EXPECT_EQ(script->events(), (std::vector<std::string>{"supports POST /echo", "body 5"}));
    client.send("hello");
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "hello");

    // A body the handler would refuse is refused before it is asked for.
    client.send("POST /echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 101\r\n\r\n");
    // None of the 101 bytes were sent, so the 413 rests on the Content-Length alone. The close
    // matters too: the server can't be left waiting for a body that was refused.
    auto refusal = client.receive();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->status, 413);
    EXPECT_TRUE(client.closedByServer());
}

TEST_F(ServerTest, NoAnswerIsA404AndSoIsAnEmptyOneWhenTheHandlerSaysSo) {
    // Three ways to give no useful answer: no response at all, a response with an empty body, and
    // an exception. With the default EmptyAnswers::Sent the second still counts as an answer, so
    // the statuses below are 404, 200 and 500.
    script->answers["/nothing"] = [](const server::Request&) { return std::nullopt; };
    script->answers["/empty"] = [](const server::Request&) { return Response::text(200, ""); };
    script->answers["/throws"] = [](const server::Request&) -> std::optional<Response> {
        throw std::runtime_error("handler trouble");
    };
    start();
    RawClient client(port());
    EXPECT_EQ(statusOf(client.request("GET", "/nothing")), 404);
    EXPECT_EQ(statusOf(client.request("GET", "/empty")), 200);
    // Asked last on this client, because the server closes the connection after the 500.
    auto failed = client.request("GET", "/throws");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    EXPECT_TRUE(client.closedByServer());

    // Stopped before the setting changes, since handlers read it without a lock. start() then
    // makes a new server, which is why a new client with the new port follows.
    server->stop();
    script->emptyAnswers = server::Handler::EmptyAnswers::NotFound;
    start();
    RawClient again(port());
    EXPECT_EQ(statusOf(again.request("GET", "/empty")), 404);
    EXPECT_EQ(statusOf(again.request("GET", "/nothing")), 404);
    // A body of "ok" still passes, so the setting touches empty answers only.
    EXPECT_EQ(statusOf(again.request("GET", "/other")), 200);
}

TEST_F(ServerTest, HeadAnswersTheLengthWithoutTheBody) {
    // The script gives the same 1000-byte page for both methods, so leaving the body out for HEAD
    // is the server's work.
    script->answers["/page"] = [](const server::Request&) { return Response::html(200, std::string(1000, 'p')); };
    start();
    RawClient client(port());
    auto head = client.request("HEAD", "/page");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->header("Content-Length"), "1000");
    auto get = client.request("GET", "/page");  // nothing of the first answer's body is in the way
    ASSERT_TRUE(get);
    EXPECT_EQ(get->body.size(), 1000u);
}

// The same core on the main run loop, as the program's own server will run.
TEST(ServerOnTheRunLoop, ServesWhileTheLoopRuns) {
    auto script = std::make_shared<Script>();
    core::RunLoop& loop = core::RunLoop::main();
    server::Server server(loop.io(), [script] { return std::make_shared<ScriptedHandler>(script); });
    server.start(0);
    // The client blocks while it waits, so it has to run on another thread: this one must stay
    // free to turn the loop that serves it. The port is read here, in the capture, before that
    // thread starts.
    auto reply = std::async(std::launch::async, [port = server.port()] {
        RawClient client(port);
        return client.request("GET", "/from-the-loop");
    });
    // A wait of zero seconds only polls the future; a longer one would hold up the loop that has
    // to produce the answer.
    ASSERT_TRUE(loop.runUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10));
    auto answer = reply.get();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(script->events().back(), "respond GET /from-the-loop");
    server.stop();
    // Connections may need further turns of the loop to go away after stop(), so the count is
    // checked only once the loop has run.
    loop.runUntil([&] { return server.connectionCount() == 0; }, 10);
    EXPECT_EQ(server.connectionCount(), 0u);
}

}  // namespace
}  // namespace servertest
