#pragma once

#include "platform/server/ServerThread.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// One media file "/file.bin" of kLength bytes on 127.0.0.1, served with byte ranges, an ETag and a
// Last-Modified (If-Range honoured), and faults a test switches on between requests: the connection cut when
// the body reaches a given offset of the file, ranges ignored (always 200), no length announced, a stall, and
// a new version of the file (other bytes, another validator), a false length. Every answer counts its
// requests.
class FaultyMediaServer {
public:
    static constexpr std::uint64_t kLength = 3 * 1024 * 1024 + 517;

    FaultyMediaServer();
    ~FaultyMediaServer();
    FaultyMediaServer(const FaultyMediaServer&) = delete;
    FaultyMediaServer& operator=(const FaultyMediaServer&) = delete;

    std::string url(std::string_view path = "/file.bin") const;

    // The file's bytes in the current version.
    std::string content() const;
    static char byteAt(int version, std::uint64_t offset);

    // The faults; none at first.
    std::atomic<std::int64_t> cutAt = -1;  // an offset in the file
    std::atomic<std::int64_t> stallAt = -1;
    std::atomic<bool> ignoreRanges = false;
    std::atomic<bool> unsized = false;
    // A Content-Length line sent beside a chunked body, which the chunks overrule: an answer that ends whole
    // but announced more than it held.
    std::atomic<std::int64_t> announcedLength = -1;
    std::atomic<int> version = 1;

    // What the last request asked for.
    std::string lastRange() const;
    std::string lastIfRange() const;
    int requests() const { return requests_; }

    struct State;

private:
    State* state_;
    std::atomic<int> requests_ = 0;
    server::ServerThread server_;
};
