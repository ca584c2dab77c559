#pragma once

#include "platform/net/Forward.h"

#include <cstddef>
#include <memory>

namespace net {

// The engine under HttpRequest and UrlLoader: one worker thread that owns every transfer and moves the
// data, started on first use. Other threads only hand it work and wake it; outcomes come back through
// each transfer's run loop. Connections to a host are kept and reused between requests.
class HttpClient {
public:
    // Bodies kept in memory are configuration files and feed pages; anything larger fails.
    static constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

    // The process's client, made on first use.
    static HttpClient& shared();

    HttpClient();
    // Stops the worker and lets go of what still runs, telling no one.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Any thread. The client holds the transfer until its outcome has been handed to its run loop.
    void start(std::shared_ptr<detail::Transfer> transfer);
    // Any thread; see Transfer::requestCancel.
    void cancel(detail::Transfer& transfer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
