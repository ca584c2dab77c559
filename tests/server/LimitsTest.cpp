// The named limits: what a client past each of them gets.
#include "tests/server/ServerFixture.h"

#include <vector>

namespace servertest {
namespace {

using namespace std::chrono_literals;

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
    for (int i = 0; i < 1000; ++i) manyLines += "X-" + std::to_string(i) + ": y\r\n";
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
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
            EXPECT_TRUE(client.closedByServer());
        }
    }
}

TEST_F(ServerTest, ASlowHeaderOrAnIdleConnectionIsClosed) {
    start(shortTimes());
    RawClient slow(port());
    slow.send("GET / HTTP/1.1\r\nHost: x\r\nX-Slow: y");
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(slow.closedByServer());
    EXPECT_EQ(slow.received(), "");  // no answer to half a request
    EXPECT_GE(std::chrono::steady_clock::now() - began, 150ms);

    RawClient idle(port());
    ASSERT_EQ(statusOf(idle.request("GET", "/")), 200);
    EXPECT_TRUE(idle.closedByServer());
    EXPECT_EQ(idle.received(), "");
    EXPECT_TRUE(eventually([&] { return server->connectionCount() == 0; }));
}

TEST_F(ServerTest, ConnectionsPastTheLimitAreToldToComeBackLater) {
    server::Limits limits;
    limits.connections = 3;
    limits.lingerTime = 200ms;  // a refused connection counts while it lingers
    start(limits);
    std::vector<std::unique_ptr<RawClient>> open;
    for (std::size_t i = 0; i < limits.connections; ++i) open.push_back(std::make_unique<RawClient>(port()));
    ASSERT_TRUE(eventually([&] { return server->connectionCount() == limits.connections; }));

    RawClient refused(port());
    auto reply = refused.receive();  // before it asks anything
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 503);
    EXPECT_TRUE(reply->has("Date"));
    EXPECT_TRUE(refused.closedByServer());
    for (auto& client : open) EXPECT_EQ(statusOf(client->request("GET", "/")), 200);

    open.pop_back();  // a place comes free
    ASSERT_TRUE(eventually([&] { return server->connectionCount() == limits.connections - 1; }));
    RawClient later(port());
    EXPECT_EQ(statusOf(later.request("GET", "/")), 200);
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
        if (c.status == 200) client.send(std::string(1000, 'b'));
        auto reply = client.receive();
        EXPECT_EQ(statusOf(reply), c.status);
        if (c.status != 200) {
            EXPECT_TRUE(client.closedByServer());
            for (const std::string& event : script->events()) EXPECT_FALSE(event.starts_with("body")) << event;
        }
    }
}

}  // namespace
}  // namespace servertest
