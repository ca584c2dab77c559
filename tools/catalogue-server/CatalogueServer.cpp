#include "tools/catalogue-server/CatalogueServer.h"

#include "tools/catalogue-server/Limits.h"
#include "tools/catalogue-server/detail/Connection.h"
#include "tools/catalogue-server/detail/ConnectionSet.h"

#include <utility>  // before Asio, for g++ 12 in C++20

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include <thread>

namespace catalogue_server {

namespace asio = boost::asio;
using asio::ip::tcp;

struct CatalogueServer::Io {
    explicit Io(CatalogueHandler& handler) : handler(handler) {}

    void accept() {
        acceptor.async_accept([this](boost::system::error_code error, tcp::socket socket) {
            if (stopping || !acceptor.is_open()) return;
            if (!error) {
                auto connection = std::make_shared<Connection>(std::move(socket), handler, connections);
                if (connections.size() >= limits::kConnections)
                    connection->refuse();
                else
                    connection->start();
            }
            accept();
        });
    }

    CatalogueHandler& handler;
    ConnectionSet connections;  // outlives the context, whose leftover handlers may end connections
    asio::io_context context{1};
    tcp::acceptor acceptor{context};
    bool stopping = false;  // on the server's thread only
    std::thread thread;
};

CatalogueServer::CatalogueServer(std::uint64_t seed) : handler_(seed) {}

CatalogueServer::~CatalogueServer() { stop(); }

void CatalogueServer::start(std::uint16_t port) {
    stop();
    auto io = std::make_unique<Io>(handler_);
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
    io->acceptor.open(endpoint.protocol());
    io->acceptor.set_option(tcp::acceptor::reuse_address(true));
    io->acceptor.bind(endpoint);
    io->acceptor.listen(asio::socket_base::max_listen_connections);
    port_ = io->acceptor.local_endpoint().port();
    handler_.setBaseUrl(baseUrl());
    io->accept();
    io->thread = std::thread([context = &io->context] { context->run(); });
    io_ = std::move(io);
}

void CatalogueServer::stop() {
    if (!io_) return;
    asio::post(io_->context, [io = io_.get()] {
        io->stopping = true;
        boost::system::error_code ignored;
        io->acceptor.close(ignored);
        io->connections.closeAll();
    });
    // With the listener and every connection closed, run() returns once their handlers are done.
    io_->thread.join();
    io_.reset();
    port_ = 0;
}

std::string CatalogueServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::size_t CatalogueServer::connectionCount() const { return io_ ? io_->connections.size() : 0; }

}  // namespace catalogue_server
