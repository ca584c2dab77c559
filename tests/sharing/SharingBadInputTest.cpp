// What browsers and worse send to the sharing server: traversal in every encoding through the file and
// the listing routes, malformed requests, slow and idle clients.
#include "tests/sharing/SharingFixture.h"

#include <memory>

namespace sharingtest {
namespace {

constexpr std::string_view kSecret = "TOP-SECRET-BYTES";

class SharingBadInputTest : public SharingTest {
protected:
    void SetUp() override {
        const fs::path home = root.parent_path();
        write(home / "secret.txt", std::string(kSecret));
        write(fs::path(root.string() + "-evil") / "secret.txt", std::string(kSecret));
        write(root / "sub" / "inner.txt", "inner");
        fs::create_symlink(home, root / "out");
        fs::create_symlink(home / "secret.txt", root / "outfile");
        SharingTest::SetUp();
    }
};

TEST_F(SharingBadInputTest, NoEncodingOfAPathReachesOutsideTheFolder) {
    const std::string evil = root.filename().string() + "-evil";
    struct Case {
        std::string target;
        int status;  // 200: a listing or a file inside; never the secret
    };
    const Case cases[] = {
        {"/../secret.txt", 404},
        {"/../", 404},
        {"/..", 404},
        {"/sub/../../secret.txt", 404},
        {"/%2e%2e/secret.txt", 404},
        {"/%2E%2E/", 404},
        {"/%2e%2e%2fsecret.txt", 404},
        {"/sub/%2e%2e/%2e%2e/", 404},
        {"/../" + evil + "/secret.txt", 404},  // the folder's name as a prefix of another's
        {"/../" + evil + "/", 404},
        {"/out/secret.txt", 404},  // links leading out
        {"/out/", 404},
        {"/outfile", 404},
        {"/%00", 404},
        {"/a%00/../secret.txt", 404},
        {"/%0d%0aX:y", 404},
        {"/%252e%252e/secret.txt", 200},  // decoded once: a name inside
        {"/%c0%ae%c0%ae/secret.txt", 200},
        {"/%c0%ae%c0%ae/", 200},
        {"/..%5csecret.txt", 200},
        {"/..%5c..%5c", 200},
        {"/%2Fetc/passwd", 200},
        {"http://127.0.0.1/../secret.txt", 404},  // joined to the folder's path: a name beside it
        {"/sub/./../sub/inner.txt", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto reply = get(c.target);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->body.find(kSecret), std::string::npos);
        EXPECT_EQ(reply->body.find("secret.txt</label>"), std::string::npos);
    }
    EXPECT_EQ(get("/sub/./../sub/inner.txt")->body, "inner");
    // The root's listing names the links but does not enter them.
    auto listing = get("/");
    ASSERT_TRUE(listing);
    EXPECT_NE(listing->body.find("<label>out</label>"), std::string::npos);
    EXPECT_EQ(listing->body.find("out/"), std::string::npos);
}

TEST_F(SharingBadInputTest, MalformedAndRefusedRequestsGetTheServersOwnAnswers) {
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", 505},
        {"HTTP/2.0", "GET / HTTP/2.0\r\nHost: x\r\n\r\n", 505},
        {"HTTP/0.9 style", "GET /\r\n\r\n", 400},
        {"no version", "GET / \r\nHost: x\r\n\r\n", 400},
        {"garbage", "\x01\x02\x03 nonsense\r\n\r\n", 400},
        {"a space in the target", "GET /a b HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"a header without a colon", "GET / HTTP/1.1\r\nHost: x\r\nBroken\r\n\r\n", 400},
        {"no Host", "GET / HTTP/1.1\r\n\r\n", 400},
        {"PUT", "PUT /a HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\n\r\nx", 405},
        {"DELETE", "DELETE /a HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"POST without Content-Length", "POST / HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"POST chunked", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n", 400},
        {"two Content-Lengths", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxx", 400},
        {"a negative Content-Length", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", 400},
        {"a huge Content-Length", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
        {"an oversized header", "GET / HTTP/1.1\r\nHost: x\r\nX: " + std::string(20'000, 'x') + "\r\n\r\n", 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = send(c.request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (c.status == 405) {
            EXPECT_EQ(reply->header("Allow"), "GET, HEAD, POST");
        }
    }
    EXPECT_EQ(servertest::statusOf(get("/")), 200);
}

TEST_F(SharingBadInputTest, ExpectContinueIsAnsweredBeforeTheBody) {
    auto replies = whileServing([&] {
        RawClient client(port);
        const std::string body = multipart({filePart("c.txt", "continued")});
        client.send("POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n");
        auto interim = client.receiveHead();
        client.send(body);
        return std::make_pair(interim, client.receive());
    });
    EXPECT_EQ(servertest::statusOf(replies.first), 100);
    EXPECT_EQ(servertest::statusOf(replies.second), 200);
    EXPECT_EQ(read(root / "c.txt"), "continued");
}

// A client that sends a header a byte now and then, and a thousand that send nothing: the header's time
// limit ends the first, the oldest idle ones make room, and a normal client is served all along.
TEST_F(SharingBadInputTest, SlowAndIdleClientsDoNotKeepANormalClientOut) {
    sharing->httpServer().stop();
    server::Limits limits;
    limits.headerTime = std::chrono::milliseconds(300);
    sharing->httpServer().setLimits(limits);
    sharing->httpServer().setPort(0);
    ASSERT_TRUE(sharing->httpServer().start());
    port = sharing->httpServer().port();

    auto outcome = whileServing([&] {
        RawClient slow(port);
        slow.send("GET / HT");  // and no more
        std::vector<std::unique_ptr<RawClient>> idle;
        for (int i = 0; i < 1000; ++i) idle.push_back(std::make_unique<RawClient>(port));
        RawClient normal(port);
        const int status = servertest::statusOf(normal.request("GET", "/sub/inner.txt"));
        const bool slowEnded = slow.closedByServer();
        return std::make_pair(status, slowEnded);
    });
    EXPECT_EQ(outcome.first, 200);
    EXPECT_TRUE(outcome.second);
}

}  // namespace
}  // namespace sharingtest
