#pragma once

#include <utility>  // before Asio, for g++ 12 in C++20

#include "platform/server/Forward.h"
#include "platform/server/Limits.h"

#include <boost/asio/io_context.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace server {

namespace detail {
class ConnectionSet;
class Listener;
}  // namespace detail

// An HTTP/1.1 server on an io_context: the main run loop's (core::RunLoop::main().io()) or one that a
// thread of its own runs (ServerThread). It accepts connections, makes a handler for each with the
// factory, and serves requests one after another on each connection (keep-alive), with a Date line on
// every answer, 400 for an HTTP/1.1 request without Host, 405 with an Allow line for a method the
// handler turns down, `Expect: 100-continue` answered, request bodies handed over in pieces as they
// arrive (no more read while the handler is busy with the last) and answer bodies sent in blocks as
// they are read.
// Everything but connectionCount() is called on the io_context's thread (or before it runs).
class Server {
public:
    using HandlerFactory = std::function<std::shared_ptr<Handler>()>;
    struct Options {
        Limits limits;
        std::string name;  // sent as "Server" on every answer; empty: none
        // Stricter rules for a server that serves browsers only: other versions than HTTP/1.1 get 505,
        // and a POST without Content-Length gets 400.
        bool onlyHttp11 = false;
        bool postNeedsContentLength = false;
    };

    Server(boost::asio::io_context& io, HandlerFactory makeHandler, Options options);
    Server(boost::asio::io_context& io, HandlerFactory makeHandler);
    ~Server();  // stops
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on address:port (port 0: a free one) and starts accepting; throws
    // boost::system::system_error when the address cannot be had. A running server is stopped first.
    void start(std::uint16_t port = 0, const std::string& address = "127.0.0.1");
    // Closes the listener and every connection, held and silent ones too. Idempotent.
    void stop();

    bool isRunning() const { return listener_ != nullptr; }
    std::uint16_t port() const;  // 0 while stopped
    // Connections open now, refused ones included while they are told so. Any thread.
    std::size_t connectionCount() const;

private:
    boost::asio::io_context& io_;
    HandlerFactory makeHandler_;
    std::shared_ptr<const Options> options_;
    std::shared_ptr<detail::ConnectionSet> connections_;  // outlives listeners: their connections end later
    std::shared_ptr<detail::Listener> listener_;
};

}  // namespace server
