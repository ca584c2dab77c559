// What the tests' servers use to play slow, silent and broken peers.
#include "tests/server/ServerFixture.h"

#include "platform/server/BodySource.h"
#include "tests/support/UnsizedBody.h"
#include "platform/server/Gate.h"

#include <algorithm>

namespace servertest {
namespace {

using namespace std::chrono_literals;
using server::Response;

// Takes its own copy, lets `change` adjust it and hands it back, so a variant fits in one return
// statement. `change` is a plain function pointer, so the lambdas passed here cannot capture
// anything.
Response with(Response response, void (*change)(Response&)) {
    change(response);
    return response;
}

class PeerPlayTest : public ServerTest {
protected:
    void SetUp() override {
        // The stored handler holds its own copy of `make`, since this helper is gone once SetUp
        // returns, and it builds a new Response for each request.
        auto answer = [this](std::string path, std::function<Response()> make) {
            script->answers[path] = [make](const server::Request&) { return make(); };
        };
        answer("/delayed", [] {
            return with(Response::text(200, "late"), [](Response& r) {
                r.delivery = Response::Delivery::AfterDelay;
                r.delay = 300ms;
            });
        });
        answer("/never", [] { return Response::never(); });
        answer("/hang-up", [] {
            return with(Response::text(200, "unsaid"), [](Response& r) { r.delivery = Response::Delivery::HangUp; });
        });
        answer("/drip", [] {
            // Five bytes in pieces of two go out as "dr", "op" and "s".
            return with(Response::text(200, "drops"), [](Response& r) { r.drip = Response::Drip{2, 20ms}; });
        });
        answer("/cut", [] {
            // The header still promises all ten bytes, but the body ends after "0123" and the
            // connection closes.
            return with(Response::text(200, "0123456789"), [](Response& r) { r.cut = Response::Cut{4}; });
        });
        answer("/stall", [] {
            // A cut at 0 lets the header out and none of the body, then leaves the connection open
            // without another byte.
            return with(Response::text(200, "0123456789"),
                        [](Response& r) { r.cut = Response::Cut{0, Response::AfterCut::StaySilent}; });
        });
        answer("/unsized", [] {
            Response response;
            // The source does not tell its length, so the server has to mark the end of the body
            // in some other way.
            response.source = std::make_shared<UnsizedBody>(100'000, 'u');
            return response;
        });
        answer("/extra", [] {
            Response response = Response::text(200, "x").withHeader("X-Bad", "one\r\nX-Injected: yes");
            // Disagrees on purpose with the one-byte body, to show that these lines go out
            // unchecked.
            response.extraHeaderLines = "X-Extra: as it stands\r\nContent-Length: 99\r\n";
            return response;
        });
        answer("/raw", [] {
            Response response;
            // Stands in place of the whole answer, status line included.
            response.raw = "SSH-2.0-no-web-here\r\n";
            return response;
        });
        answer("/held", [this] {
            Response response = Response::text(200, "let through");
            response.gate = gate;
            return response;
        });
        start();
    }

    // Shared by the test and the held answers, so one open() releases all that wait on it.
    std::shared_ptr<server::Gate> gate = std::make_shared<server::Gate>();
};

TEST_F(PeerPlayTest, SlowAndSilentAnswers) {
    RawClient delayed(port());
    const auto began = std::chrono::steady_clock::now();
    auto late = delayed.request("GET", "/delayed");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->body, "late");
    // Slightly less than the 300ms asked for, to allow for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - began, 250ms);

    RawClient dripped(port());
    const auto dripBegan = std::chrono::steady_clock::now();
    auto drops = dripped.request("GET", "/drip");
    ASSERT_TRUE(drops);
    EXPECT_EQ(drops->body, "drops");
    // Three pauses of 20ms make 60ms, so 50ms leaves some slack.
    EXPECT_GE(std::chrono::steady_clock::now() - dripBegan, 50ms);  // three pieces, a pause before each
    EXPECT_EQ(statusOf(dripped.request("GET", "/after")), 200);  // the connection goes on

    RawClient silent(port());
    silent.send("GET /never HTTP/1.1\r\nHost: x\r\n\r\n");
    RawClient other(port());
    EXPECT_EQ(statusOf(other.request("GET", "/meanwhile")), 200);  // answered first, though asked later
    // A closed connection would also count as readable, so this shows that the silent one is still
    // open as well as quiet.
    EXPECT_FALSE(silent.hasPendingBytes());
    server->stop();  // which ends the silence
    EXPECT_TRUE(silent.closedByServer());
    EXPECT_EQ(silent.received(), "");
}

TEST_F(PeerPlayTest, BrokenAnswers) {
    RawClient hangUp(port());
    hangUp.send("GET /hang-up HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(hangUp.closedByServer());
    EXPECT_EQ(hangUp.received(), "");

    RawClient cut(port());
    cut.send("GET /cut HTTP/1.1\r\nHost: x\r\n\r\n");
    auto head = cut.receiveHead();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->header("Content-Length"), "10");
    // receiveHead() has taken the header out of the buffer, so received() afterwards holds just
    // the body bytes that came before the close.
    EXPECT_TRUE(cut.closedByServer());
    EXPECT_EQ(cut.received(), "0123");

    RawClient stall(port());
    stall.send("GET /stall HTTP/1.1\r\nHost: x\r\n\r\n");
    // Only the head can be awaited here; receive() would spend its whole bound on a body that does
    // not come.
    ASSERT_TRUE(stall.receiveHead());
    EXPECT_FALSE(stall.hasPendingBytes());
    server->stop();
    EXPECT_TRUE(stall.closedByServer());
    EXPECT_EQ(stall.received(), "");
}

TEST_F(PeerPlayTest, BodiesOfUnknownLengthGoChunkedOrToTheClose) {
    RawClient chunked(port());
    auto reply = chunked.request("GET", "/unsized");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(reply->body, std::string(100'000, 'u'));
    // A second answer on the same connection proves that the chunked body ended exactly where it
    // should; a stray byte would spoil the next status line.
    EXPECT_EQ(statusOf(chunked.request("GET", "/after")), 200);

    RawClient old(port());
    // HTTP/1.0 has no chunked coding, so the close is the only mark of the end, and the request to
    // keep the connection alive cannot be granted.
    old.send("GET /unsized HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
    auto closing = old.receive();
    ASSERT_TRUE(closing);
    EXPECT_FALSE(closing->has("Transfer-Encoding"));
    EXPECT_EQ(closing->header("Connection"), "close");
    EXPECT_EQ(closing->body, std::string(100'000, 'u'));
}

TEST_F(PeerPlayTest, HeaderLinesAreTheHandlersOwnOrSentAsTheyStand) {
    RawClient client(port());
    // Only the head is read, because the extra Content-Length of 99 contradicts the body, and
    // RawClient keeps whichever length line comes first.
    client.send("GET /extra HTTP/1.1\r\nHost: x\r\n\r\n");
    auto head = client.receiveHead();
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->has("X-Bad"));  // a line break in a value would make a header of its own
    EXPECT_FALSE(head->has("X-Injected"));
    EXPECT_EQ(head->header("X-Extra"), "as it stands");

    RawClient raw(port());
    raw.send("GET /raw HTTP/1.1\r\nHost: x\r\n\r\n");
    // These bytes are no HTTP answer, so they are collected up to the close instead of being
    // parsed.
    EXPECT_TRUE(raw.closedByServer());
    EXPECT_EQ(raw.received(), "SSH-2.0-no-web-here\r\n");
}

TEST_F(PeerPlayTest, HeldAnswersGoWhenTheGateOpens) {
    RawClient first(port()), second(port());
    first.send("GET /held HTTP/1.1\r\nHost: x\r\n\r\n");
    second.send("GET /held HTTP/1.1\r\nHost: x\r\n\r\n");
    // Both requests must have reached the gate first; otherwise the checks for silence below could
    // pass just because the server had not read them yet.
    ASSERT_TRUE(eventually([&] { return gate->waiting() == 2; }));
    RawClient other(port());
    // Answers held at the gate must not keep other connections from being served.
    EXPECT_EQ(statusOf(other.request("GET", "/meanwhile")), 200);
    EXPECT_FALSE(first.hasPendingBytes());
    EXPECT_FALSE(second.hasPendingBytes());

    gate->open();
    for (RawClient* client : {&first, &second}) {
        auto reply = client->receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, "let through");
    }
    EXPECT_EQ(gate->waiting(), 0u);
    auto again = first.request("GET", "/held");  // an open gate holds nothing
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, "let through");
}

}  // namespace
}  // namespace servertest
