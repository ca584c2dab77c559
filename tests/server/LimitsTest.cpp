// The named limits: what a client past each of them gets.
#include "tests/server/ServerFixture.h"

#include <algorithm>
#include <vector>

namespace servertest {
namespace {

using namespace std::chrono_literals;

// Shortened so that the timeouts run out within a test, yet long enough to be told apart from an
// immediate close.
server::Limits shortTimes() {
    server::Limits limits;
    limits.headerTime = 200ms;
    limits.idleTime = 300ms;
    limits.lingerTime = 200ms;
    return limits;
}

TEST_F(ServerTest, HeadersPastTheLimitAreRefused) {
    start();
    std::string manyLines;
    // Adds 9,890 bytes in 1,000 lines of at most ten bytes, so no single line is what breaks the
    // limit.
    for (int i = 0; i < 1000; ++i) manyLines += "X-" + std::to_string(i) + ": y\r\n";
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    // In the accepted case the text around the filler takes 36 bytes, so the whole header is 64
    // bytes below kHeaderBytes. The refused long line and long target exceed the limit by their
    // filler and the text around it.
    const Case cases[] = {
        {"one long line", "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(server::limits::kHeaderBytes, 'a') + "\r\n\r\n", 431},
        {"many lines", "GET / HTTP/1.1\r\nHost: x\r\n" + manyLines + "\r\n", 431},
        {"a long target", "GET /" + std::string(server::limits::kHeaderBytes, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 431},
        {"just below", "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(server::limits::kHeaderBytes - 100, 'a') + "\r\n\r\n", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port());
        client.send(c.request);
        EXPECT_EQ(statusOf(client.receive()), c.status);
        if (c.status != 200) {
            // The rest of an oversized header can't be told from a new request, so the connection
            // must not go on.
            EXPECT_TRUE(client.closedByServer());
        }
    }
}

TEST_F(ServerTest, ASlowHeaderOrAnIdleConnectionIsClosed) {
    start(shortTimes());
    RawClient slow(port());
    // The blank line that would end the header is left out, so the server keeps waiting for more.
    slow.send("GET / HTTP/1.1\r\nHost: x\r\nX-Slow: y");
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(slow.closedByServer());
    EXPECT_EQ(slow.received(), "");  // no answer to half a request
    // The clock starts after the send, when part of the 200ms may already be gone; 150ms leaves
    // room for that and still rules out an immediate close.
    EXPECT_GE(std::chrono::steady_clock::now() - began, 150ms);

    RawClient idle(port());
    ASSERT_EQ(statusOf(idle.request("GET", "/")), 200);
    // The first answer was complete and nothing more is asked, so it is the idle time that ends
    // this connection, without a further answer.
    EXPECT_TRUE(idle.closedByServer());
    EXPECT_EQ(idle.received(), "");
    EXPECT_TRUE(eventually([&] { return server->connectionCount() == 0; }));
}

// A full server makes room by closing the client that has waited longest without a request, or that is
// still dripping its header; only when every place is at work is a newcomer told to come back later.
TEST_F(ServerTest, AFullServerClosesAWaitingClientBeforeItRefusesANewOne) {
    // An Idle client connects and sends nothing, a Dripping one stops inside its header, and a
    // Busy one has sent its whole header but two of its four body bytes.
    enum Kind { Idle, Dripping, Busy };
    struct Case {
        const char* name;
        std::vector<Kind> open;  // in the order they connect
        int newcomer;            // the newcomer's status
        int closed;              // which of the open ones the server closes; -1: none
    };
    const Case cases[] = {
        {"every place at work", {Busy, Busy, Busy}, 503, -1},
        {"one idle", {Busy, Idle, Busy}, 200, 1},
        {"the longest idle goes first", {Idle, Idle, Busy}, 200, 0},
        {"idle before a header begun later", {Idle, Dripping, Busy}, 200, 0},
        {"only drippers", {Dripping, Dripping, Dripping}, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server::Limits limits;
        limits.connections = 3;
        limits.lingerTime = 200ms;  // a refused connection counts while it lingers
        // Events left from the previous case would upset the count of bodies below.
        script->clear();
        start(limits);
        std::vector<std::unique_ptr<RawClient>> open;
        int bodies = 0;
        for (Kind kind : c.open) {
            open.push_back(std::make_unique<RawClient>(port()));
            // Waiting after each connect fixes the order in which the server sees the clients, and
            // the choice of the longest waiting one depends on it.
            ASSERT_TRUE(eventually([&] { return server->connectionCount() == open.size(); }));
            if (kind == Dripping) open.back()->send("GET / HTTP/1.1\r\nHost: x\r\nX-Slow: y");
            if (kind == Busy) {
                open.back()->send("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nab");
                ++bodies;
                // The event comes although only "ab" has arrived. Until it does, the server may
                // not have read the header, and this client could still pass for a dripping one.
                ASSERT_TRUE(eventually([&] {
                    auto events = script->events();
                    return std::count(events.begin(), events.end(), "body 4") == bodies;
                }));
            }
        }

        RawClient newcomer(port());
        if (c.newcomer == 503) {
            auto reply = newcomer.receive();  // before it asks anything
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status, 503);
            EXPECT_TRUE(reply->has("Date"));
            EXPECT_TRUE(newcomer.closedByServer());
        } else {
            EXPECT_EQ(statusOf(newcomer.request("GET", "/")), c.newcomer);
        }
        for (std::size_t i = 0; i < open.size(); ++i) {
            SCOPED_TRACE(i);
            // With -1 no index matches, so all the open clients must get their answers.
            if (int(i) == c.closed) {
                EXPECT_TRUE(open[i]->closedByServer());
                continue;
            }
            // Each survivor completes what it began: "cd" makes up the four body bytes, the blank
            // line ends the dripped header, and an idle client sends its first request. A 200
            // shows that its place was kept.
            if (c.open[i] == Busy) open[i]->send("cd");
            if (c.open[i] == Dripping) open[i]->send("\r\n\r\n");
            if (c.open[i] == Idle) open[i]->send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
            EXPECT_EQ(statusOf(open[i]->receive()), 200);
        }
        open.clear();
        server->stop();
        // The next case starts a server of its own with the same limits and no connections left
        // over.
        server.reset();
    }
}

TEST_F(ServerTest, BodiesAreMeasuredAgainstTheHandlersLimitBeforeTheyAreRead) {
    script->bodyLimit = 1000;
    script->methods = {"GET", "POST"};
    start();
    struct Case {
        const char* name;
        std::string head;
        int status;
    };
    // The PUT announces only 10 bytes, well within the limit of 1000, so its 405 can come from
    // nothing but the method.
    const Case cases[] = {
        {"at the limit", "POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n", 200},
        {"past the limit", "POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n", 413},
        {"far past", "POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999\r\n\r\n", 413},
        {"no length", "POST /up HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
        {"other method", "PUT /up HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n", 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        RawClient client(port());
        client.send(c.head);
        // Only the accepted case sends its body. The others must be refused on the header alone,
        // or receive() would wait in vain.
        if (c.status == 200) client.send(std::string(1000, 'b'));
        auto reply = client.receive();
        EXPECT_EQ(statusOf(reply), c.status);
        if (c.status != 200) {
            EXPECT_TRUE(client.closedByServer());
            // The script must not have been told of a body that was refused; clearing it for each
            // case keeps the accepted one's events out of this check.
            for (const std::string& event : script->events()) EXPECT_FALSE(event.starts_with("body")) << event;
        }
    }
}

}  // namespace
}  // namespace servertest
