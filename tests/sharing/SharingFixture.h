#pragma once

#include "tests/server/RawClient.h"

#include "downloads/SharingServer.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/server/HTTPServer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sharingtest {

namespace fs = std::filesystem;
using servertest::RawClient;
using servertest::Reply;

inline void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::optional<std::string> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Bytes that hold line ends and dashes now and then, as real files do.
inline std::string randomBytes(std::size_t count, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 256);
    for (std::size_t at = 100; at + 4 < count; at += 997) bytes.replace(at, 4, "\r\n--");
    return bytes;
}

struct Part {
    std::string disposition;  // the Content-Disposition line's value
    std::string content;
    std::string type;  // a Content-Type line when not empty
};

inline constexpr std::string_view kBoundary = "----TovixBoundary7MA4YWxkTrZu0gW";

inline std::string multipart(const std::vector<Part>& parts) {
    std::string body;
    for (const Part& part : parts) {
        body += "--" + std::string(kBoundary) + "\r\nContent-Disposition: " + part.disposition + "\r\n";
        if (!part.type.empty()) body += "Content-Type: " + part.type + "\r\n";
        body += "\r\n" + part.content + "\r\n";
    }
    return body + "--" + std::string(kBoundary) + "--\r\n";
}

inline Part filePart(const std::string& filename, std::string content) {
    return {"form-data; name=\"file\"; filename=\"" + filename + "\"", std::move(content), "application/octet-stream"};
}

inline std::string postRequest(const std::string& target, const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" +
           std::string(kBoundary) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The sharing server on the main run loop, on 127.0.0.1 and a free port, publishing the home's downloads
// folder. Clients run on threads of their own while the loop serves.
class SharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root);
        sharing = std::make_unique<SharingServer>(root, SharingServer::Endpoint{0, "127.0.0.1"});
        sharing->startStopServer(true);
        ASSERT_TRUE(sharing->httpServer().isRunning());
        port = sharing->httpServer().port();
    }
    void TearDown() override { sharing.reset(); }

    // Runs `work` on a thread of its own while the main loop serves, and hands back what it answers.
    template <typename Work>
    auto whileServing(Work work) -> decltype(work()) {
        std::optional<decltype(work())> result;
        std::atomic<bool> done{false};
        std::thread client([&] {
            result.emplace(work());
            done = true;
        });
        core::RunLoop::main().runUntil([&] { return done.load(); }, 60.0);
        client.join();
        return std::move(*result);
    }

    std::optional<Reply> get(const std::string& target) {
        return whileServing([&] {
            RawClient client(port);
            return client.request("GET", target);
        });
    }

    // Sends the request whole, or one byte a write.
    std::optional<Reply> send(const std::string& request, bool byteByByte = false) {
        return whileServing([&] {
            RawClient client(port);
            if (!byteByByte) {
                client.send(request);
            } else {
                for (char c : request) client.send(std::string_view(&c, 1));
            }
            return client.receive();
        });
    }

    const fs::path root = core::Sandbox::documents();
    std::unique_ptr<SharingServer> sharing;
    std::uint16_t port = 0;
};

}  // namespace sharingtest
