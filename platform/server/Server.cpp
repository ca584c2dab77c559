/*
 * Starts and stops a listener that shares the options and the set of connections with this object.
 * Both are held by shared pointers, so they can outlast a single listener, and the set is kept
 * from one start to the next.
 */
#include "platform/server/Server.h"

#include "platform/server/detail/ConnectionSet.h"
#include "platform/server/detail/Listener.h"

namespace server {

Server::Server(boost::asio::io_context& io, HandlerFactory makeHandler, Options options)
    : io_(io), makeHandler_(std::move(makeHandler)), options_(std::make_shared<const Options>(std::move(options))),
      connections_(std::make_shared<detail::ConnectionSet>()) {}

Server::Server(boost::asio::io_context& io, HandlerFactory makeHandler) : Server(io, std::move(makeHandler), Options{}) {}

Server::~Server() { stop(); }

void Server::start(std::uint16_t port, const std::string& address) {
    stop();
    auto listener = std::make_shared<detail::Listener>(io_, makeHandler_, options_, connections_);
    // Throws when the address cannot be had. Since listener_ is assigned only after this, a failed
    // start leaves the server stopped and ready for another try.
    listener->listen(address, port);
    listener->accept();
    listener_ = std::move(listener);
}

void Server::stop() {
    if (!listener_) return;
    listener_->stop();
    listener_.reset();
}

std::uint16_t Server::port() const { return listener_ ? listener_->port() : 0; }

// Reads the set rather than the listener, so it also works while stopped.
std::size_t Server::connectionCount() const { return connections_->size(); }

}  // namespace server
