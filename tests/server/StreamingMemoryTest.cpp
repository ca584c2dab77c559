// A 1 GiB body each way holds no more than a few hundred KiB in memory: the answer is read from the
// file a block at a time, and the request body reaches the handler in pieces.
#include "tests/server/ServerFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace servertest {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed memory in quarantine, so resident memory says nothing about what the
// server keeps; the bodies are smaller there and the bound is not checked.
constexpr bool kMeasured = false;
constexpr std::uint64_t kBodyBytes = std::uint64_t{64} << 20;
#else
constexpr bool kMeasured = true;
constexpr std::uint64_t kBodyBytes = std::uint64_t{1} << 30;
#endif
constexpr std::uint64_t kMostGrowth = std::uint64_t{8} << 20;  // of the process's peak resident memory

// The process's resident memory: now, and its peak since the last reset.
class ResidentMemory {
public:
    // Makes the peak the present; false where the kernel does not allow it.
    static bool resetPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5" << std::flush); }
    static std::uint64_t now() { return field("VmRSS:"); }
    static std::uint64_t peak() { return field("VmHWM:"); }

private:
    static std::uint64_t field(const std::string& name) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with(name)) return std::stoull(line.substr(name.size())) * 1024;
        return 0;
    }
};

// Serves one (sparse) file and counts the bytes of a POST body without keeping them.
class CountingHandler final : public server::Handler {
public:
    explicit CountingHandler(fs::path file) : file_(std::move(file)) {}

    bool supportsMethod(std::string_view method, std::string_view) override { return method == "GET" || method == "POST"; }
    std::uint64_t bodyLimit() const override { return kBodyBytes; }
    void processBodyPiece(std::string_view piece) override {
        if (received_ == 0) first_ = piece.size();
        received_ += piece.size();
        largest_ = std::max(largest_, piece.size());
        for (char c : piece) wrong_ += c != 'u';
    }
    std::optional<server::Response> respond(const server::Request& request) override {
        if (request.method == "GET") return server::Response::file(file_);
        return server::Response::text(200, std::to_string(received_) + " " + std::to_string(first_) + " " +
                                               std::to_string(largest_) + " " + std::to_string(wrong_));
    }

private:
    fs::path file_;
    std::uint64_t received_ = 0, wrong_ = 0;
    std::size_t first_ = 0, largest_ = 0;
};

class StreamingMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const int fd = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kBodyBytes)), 0);  // no disk used: all holes
        ::close(fd);
        server = std::make_unique<server::ServerThread>([path = file] { return std::make_shared<CountingHandler>(path); });
        server->start();
    }
    void TearDown() override { server->stop(); }

    // Runs `transfer` and says by how much it raised the process's peak resident memory.
    std::uint64_t peakGrowth(const std::function<void()>& transfer) {
        const bool reset = ResidentMemory::resetPeak();
        const std::uint64_t before = reset ? ResidentMemory::now() : ResidentMemory::peak();
        transfer();
        const std::uint64_t peak = ResidentMemory::peak();
        return peak > before ? peak - before : 0;
    }

    TemporaryFolder temporary;
    const fs::path file = temporary / "sparse";
    std::unique_ptr<server::ServerThread> server;
};

TEST_F(StreamingMemoryTest, AGigabyteFileIsServedInBlocks) {
    RawClient client(server->port());
    std::optional<Reply> head;
    bool whole = false;
    const std::uint64_t growth = peakGrowth([&] {
        client.send("GET /sparse HTTP/1.1\r\nHost: x\r\n\r\n");
        head = client.receiveHead();
        whole = head && client.take(kBodyBytes, nullptr);
    });
    ASSERT_TRUE(head);
    EXPECT_EQ(head->header("Content-Length"), std::to_string(kBodyBytes));
    EXPECT_TRUE(whole);
    std::cout << "peak resident memory growth serving " << (kBodyBytes >> 20) << " MiB: " << (growth >> 10) << " KiB\n";
    if (kMeasured) {
        EXPECT_LT(growth, kMostGrowth);
    }
}

TEST_F(StreamingMemoryTest, AGigabyteUploadReachesTheHandlerInPieces) {
    RawClient client(server->port());
    std::optional<Reply> reply;
    const std::uint64_t growth = peakGrowth([&] {
        client.send("POST /count HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(kBodyBytes) + "\r\n\r\n");
        const std::string block(64 * 1024, 'u');
        for (std::uint64_t sent = 0; sent < kBodyBytes; sent += block.size())
            if (!client.send(block)) break;
        reply = client.receive();
    });
    ASSERT_TRUE(reply);
    const std::string piece = std::to_string(server::limits::kBodyPieceBytes);
    EXPECT_EQ(reply->body, std::to_string(kBodyBytes) + " " + piece + " " + piece + " 0");  // all, first, largest, wrong
    std::cout << "peak resident memory growth receiving " << (kBodyBytes >> 20) << " MiB: " << (growth >> 10) << " KiB\n";
    if (kMeasured) {
        EXPECT_LT(growth, kMostGrowth);
    }
}

}  // namespace
}  // namespace servertest
