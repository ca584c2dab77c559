#pragma once

#include "platform/server/Server.h"

#include <cstdint>
#include <memory>
#include <string>

namespace server {

// A Server on a thread of its own, for a process or a test that has no run loop to lend it: the demo
// catalogue server, the tests' servers. Handlers run on that thread. Every member is called from one
// controlling thread (connectionCount() from any).
class ServerThread {
public:
    explicit ServerThread(Server::HandlerFactory makeHandler, Server::Options options = {});
    ~ServerThread();  // stops
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    // Listens on address:port (0: a free port) and starts the thread; throws
    // boost::system::system_error when the address cannot be had. A running server is stopped first.
    void start(std::uint16_t port = 0, const std::string& address = "127.0.0.1");
    // Closes the listener and every connection (held ones too) and joins the thread. Idempotent.
    void stop();

    std::uint16_t port() const { return port_; }  // 0 while stopped
    std::size_t connectionCount() const;

private:
    struct Running;

    Server::HandlerFactory makeHandler_;
    Server::Options options_;
    std::unique_ptr<Running> running_;
    std::uint16_t port_ = 0;
};

}  // namespace server
