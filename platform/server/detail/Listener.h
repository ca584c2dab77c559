#pragma once

#include <utility>  // before Asio, for g++ 12 in C++20

#include "platform/server/Server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <memory>
#include <string>

namespace server::detail {

class ConnectionSet;

// The listening socket of a running server: accepts, makes each connection its handler, and tells
// the connections past the limit to come back later. Owned by its pending accept and by the Server,
// so that a server destroyed with work still queued leaves nothing behind that points at it.
class Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(boost::asio::io_context& io, Server::HandlerFactory makeHandler,
             std::shared_ptr<const Server::Options> options, std::shared_ptr<ConnectionSet> connections);

    void listen(const std::string& address, std::uint16_t port);  // throws
    void accept();
    void stop();

    std::uint16_t port() const { return port_; }

private:
    void onAccept(boost::system::error_code error, boost::asio::ip::tcp::socket socket);

    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retry_;
    Server::HandlerFactory makeHandler_;
    std::shared_ptr<const Server::Options> options_;
    std::shared_ptr<ConnectionSet> connections_;
    std::uint16_t port_ = 0;
    bool stopped_ = false;
};

}  // namespace server::detail
