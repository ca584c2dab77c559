#pragma once

#include "platform/server/ServerThread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A small HTTP/1.1 server on 127.0.0.1 and a free port, on a thread of its own, with one behaviour per
// path (see TestHttpServer.cpp). Connections are kept alive between requests. The destructor stops it.
class TestHttpServer {
public:
    static constexpr std::string_view kHelloBody = "Hello, world";
    static constexpr std::string_view kNotFoundPage =
        "<html><head><title>Not Found</title></head><body><h1>404 Not Found</h1></body></html>";
    static constexpr std::string_view kFailureBody = "Internal trouble";
    static constexpr std::size_t kDripPieces = 20;
    static constexpr int kDripIntervalMs = 50;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    unsigned short port() const { return port_; }
    std::string url(std::string_view path) const;

    // A port on 127.0.0.1 where nothing listens.
    static unsigned short closedPort();

    int connectionsAccepted() const { return accepted_; }
    int requestsReceived() const { return requests_; }
    // Body bytes of /big and /sized answers handed to their connections so far.
    std::uint64_t bodyBytesHandedOut() const { return handedOut_; }

private:
    std::atomic<int> accepted_ = 0;
    std::atomic<int> requests_ = 0;
    std::atomic<std::uint64_t> handedOut_ = 0;
    server::ServerThread server_;
    unsigned short port_ = 0;
};
