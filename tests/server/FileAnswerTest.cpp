// File answers: read in blocks as they are sent, with single byte ranges.
#include "tests/server/ServerFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>

namespace servertest {
namespace {

namespace fs = std::filesystem;
using server::Response;

// The handlers capture the fixture and open their files when a request comes, so the folder must
// outlive the requests.
class FileAnswerTest : public ServerTest {
protected:
    // The content steps through the alphabet by 7, which shares no factor with 26, so all 26
    // letters pass before the pattern repeats. A range that starts one byte off therefore gives
    // different text.
    void SetUp() override {
        // Longer than a send block, so that a whole answer takes several reads of the file.
        for (std::size_t i = 0; i < 200'000; ++i) content += static_cast<char>('a' + i * 7 % 26);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the server can read it.
        std::ofstream(folder / "file.bin", std::ios::binary) << content;
        std::ofstream(folder / "empty.bin", std::ios::binary);
        script->answers["/file"] = [this](const server::Request&) {
            return Response::file(folder / "file.bin").withHeader("Content-Type", "application/octet-stream");
        };
        script->answers["/empty"] = [this](const server::Request&) { return Response::file(folder / "empty.bin"); };
        script->answers["/folder"] = [this](const server::Request&) { return Response::file(folder); };
        script->answers["/missing"] = [this](const server::Request&) { return Response::file(folder / "nothing"); };
        start();
    }
    TemporaryFolder temporary;
    // Initialised from the member above it, so the order of these two declarations matters.
    const fs::path folder = temporary.path();
    std::string content;
};

TEST_F(FileAnswerTest, ServesTheWholeFileOrOneRangeOfIt) {
    const std::uint64_t length = content.size();
    const std::string size = std::to_string(length);
    struct Case {
        std::string range;
        int status;
        std::uint64_t first, last;  // of a 206
    };
    // With 200,000 bytes, "bytes=-10" means 199990 to 199999, and a suffix longer than the file is
    // cut to the whole of it but still answered with 206. A start at the length itself, or a
    // suffix of zero, has no byte to give and gets 416. Malformed, multiple or foreign ranges
    // count as no range at all.
    const Case cases[] = {
        {"", 200, 0, 0},
        {"bytes=0-99", 206, 0, 99},
        {"bytes=100-", 206, 100, length - 1},
        {"bytes=-10", 206, length - 10, length - 1},
        {"bytes=-99999999", 206, 0, length - 1},
        {"bytes=70000-199998", 206, 70000, 199998},
        {"BYTES=7-7", 206, 7, 7},
        {"bytes=" + size + "-", 416, 0, 0},
        {"bytes=-0", 416, 0, 0},
        {"bytes=5-2", 200, 0, 0},  // ignored: the whole file
        {"bytes=0-1,5-6", 200, 0, 0},
        {"items=0-1", 200, 0, 0},
        {"bytes=x-1", 200, 0, 0},
    };
    RawClient client(port());  // every answer on one connection: each must end where it says
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        // HEAD must give the same headers as GET without a body. Any stray body byte would be read
        // as the start of the next answer on this shared connection.
        for (const char* method : {"GET", "HEAD"}) {
            SCOPED_TRACE(method);
            auto reply = client.request(method, "/file", c.range.empty() ? "" : "Range: " + c.range + "\r\n");
            ASSERT_TRUE(reply);
            ASSERT_EQ(reply->status, c.status);
            const bool get = std::string(method) == "GET";
            if (c.status == 206) {
                EXPECT_EQ(reply->header("Content-Range"),
                          "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + "/" + size);
                // Both ends are inclusive, hence the added one: 70000 to 199998 is 129,999 bytes.
                EXPECT_EQ(reply->header("Content-Length"), std::to_string(c.last - c.first + 1));
                EXPECT_EQ(reply->body, get ? content.substr(c.first, c.last - c.first + 1) : "");
            } else if (c.status == 416) {
                // A refused range names no span, only the full length, from which a client can
                // correct its request.
                EXPECT_EQ(reply->header("Content-Range"), "bytes */" + size);
            } else {
                EXPECT_EQ(reply->header("Content-Length"), size);
                EXPECT_EQ(reply->header("Accept-Ranges"), "bytes");
                EXPECT_FALSE(reply->has("Content-Range"));
                EXPECT_EQ(reply->body, get ? content : "");
            }
        }
    }
}

TEST_F(FileAnswerTest, AnythingButAReadableFileIsNotFound) {
    RawClient client(port());
    auto empty = client.request("GET", "/empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_EQ(empty->header("Content-Length"), "0");
    // An empty file has no byte 0, so even the widest range cannot be met.
    EXPECT_EQ(statusOf(client.request("GET", "/empty", "Range: bytes=0-\r\n")), 416);
    EXPECT_EQ(statusOf(client.request("GET", "/folder")), 404);
    EXPECT_EQ(statusOf(client.request("GET", "/missing")), 404);
}

}  // namespace
}  // namespace servertest
