#pragma once

#include "tools/catalogue-server/CatalogueHandler.h"

#include "platform/server/ServerThread.h"

#include <cstdint>
#include <memory>
#include <string>

namespace catalogue_server {

// The demo catalogue server in a process: CatalogueHandler on the server core, listening on
// 127.0.0.1, served by a thread of its own. Tests run one per case; the executable runs one until a signal.
class CatalogueServer {
public:
    explicit CatalogueServer(std::uint64_t seed = Catalogue::kDefaultSeed);
    ~CatalogueServer();  // stops
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    // Listens on 127.0.0.1:port (0: a free port) and starts serving; throws std::runtime_error
    // (boost::system::system_error) when the port cannot be had. A running server is stopped first.
    void start(std::uint16_t port = 0);
    // Closes the listener and every connection (held ones too) and joins the thread. Idempotent.
    void stop();

    std::uint16_t port() const { return server_.port(); }  // 0 while stopped
    std::string baseUrl() const;                 // "http://127.0.0.1:PORT"
    std::size_t connectionCount() const;

    CatalogueHandler& handler() { return *handler_; }
    Switches& switches() { return handler_->switches(); }
    RequestLog& requestLog() { return handler_->requestLog(); }

private:
    std::shared_ptr<CatalogueHandler> handler_;
    server::ServerThread server_;
};

}  // namespace catalogue_server
