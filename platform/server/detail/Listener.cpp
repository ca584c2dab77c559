#include "platform/server/detail/Listener.h"

#include "platform/server/Handler.h"
#include "platform/server/detail/Connection.h"
#include "platform/server/detail/ConnectionSet.h"

#include <boost/asio/ip/v6_only.hpp>

namespace server::detail {

namespace asio = boost::asio;
using asio::ip::tcp;

Listener::Listener(asio::io_context& io, Server::HandlerFactory makeHandler, std::shared_ptr<const Server::Options> options,
                   std::shared_ptr<ConnectionSet> connections)
    : acceptor_(io), retry_(io), makeHandler_(std::move(makeHandler)), options_(std::move(options)),
      connections_(std::move(connections)) {}

void Listener::listen(const std::string& address, std::uint16_t port) {
    const tcp::endpoint endpoint(asio::ip::make_address(address), port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    if (endpoint.address().is_v6()) acceptor_.set_option(asio::ip::v6_only(false));  // "::" takes IPv4 too
    acceptor_.bind(endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    port_ = acceptor_.local_endpoint().port();
}

void Listener::accept() {
    acceptor_.async_accept([self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
        self->onAccept(error, std::move(socket));
    });
}

void Listener::onAccept(boost::system::error_code error, tcp::socket socket) {
    if (stopped_ || !acceptor_.is_open()) return;
    if (error) {
        // Failing again at once (out of descriptors, say) would spin: wait a little first.
        retry_.expires_after(limits::kAcceptRetry);
        retry_.async_wait([self = shared_from_this()](boost::system::error_code) {
            if (!self->stopped_) self->accept();
        });
        return;
    }
    // A full server makes room by closing a client that is only waiting or dripping its header; only
    // when every place is at work is the newcomer told to come back later.
    const bool refused = connections_->size() >= options_->limits.connections && !connections_->closeOneWaiting();
    std::shared_ptr<Handler> handler = refused ? nullptr : makeHandler_();
    auto connection = std::make_shared<Connection>(std::move(socket), std::move(handler), options_, connections_);
    if (refused)
        connection->refuse();
    else
        connection->start();
    accept();
}

void Listener::stop() {
    stopped_ = true;
    retry_.cancel();
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    connections_->closeAll();
}

}  // namespace server::detail
