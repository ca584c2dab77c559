// Request bodies, handed to the handler in pieces as they arrive.
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

std::string upload(std::size_t length) {
    std::string body;
    for (std::size_t i = 0; i < length; ++i) body += static_cast<char>('0' + i % 10);
    return "POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + body;
}

TEST_F(ServerTest, TheHandlerHearsOfTheBodyThenGetsItInFullPiecesThenAnswers) {
    start();
    const std::size_t piece = server::limits::kBodyPieceBytes;
    struct Case {
        std::size_t length;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {1, {"piece 1"}},
        {piece, {"piece 32768"}},
        {piece + 1, {"piece 32768", "piece 1"}},
        {2 * piece + 4464, {"piece 32768", "piece 32768", "piece 4464"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        script->clear();
        RawClient client(port());
        // Sent in small writes, so that the pieces are whole however the bytes arrive.
        const std::string request = upload(c.length);
        for (std::size_t at = 0; at < request.size(); at += 1000) client.send(request.substr(at, 1000));
        auto reply = client.receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, request.substr(request.size() - c.length));
        std::vector<std::string> expected{"supports POST /upload", "body " + std::to_string(c.length)};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        expected.push_back("respond POST /upload");
        EXPECT_EQ(script->events(), expected);
    }
    // Without a body there is no announcement.
    script->clear();
    RawClient client(port());
    client.send("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    ASSERT_EQ(statusOf(client.receive()), 200);
    EXPECT_EQ(script->events(), (std::vector<std::string>{"supports POST /upload", "respond POST /upload"}));
}

// Every byte position at which a request with a body can be cut: the server answers nothing, asks
// the handler for no answer, drops the connection and goes on serving.
TEST_F(ServerTest, ARequestCutAnywhereGetsNoAnswerAndHarmsNothing) {
    start();
    const std::string request = upload(40);
    for (std::size_t cut = 0; cut < request.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        RawClient client(port());
        client.send(request.substr(0, cut));
        client.shutdownWrite();
        EXPECT_TRUE(client.closedByServer());
        EXPECT_EQ(client.received(), "");
    }
    ASSERT_TRUE(eventually([&] { return server->connectionCount() == 0; }));
    for (const std::string& event : script->events()) {
        EXPECT_FALSE(event.starts_with("respond")) << event;
        EXPECT_FALSE(event.starts_with("piece")) << event;  // 40 bytes make one piece, never whole here
    }
    RawClient whole(port());
    whole.send(request);
    auto reply = whole.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, request.substr(request.size() - 40));
}

}  // namespace
}  // namespace servertest
