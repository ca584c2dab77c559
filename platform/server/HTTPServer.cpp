/*
 * Turns the configured settings into a running Server and a DNS-SD announcement of it. start()
 * stops whatever runs, binds the port, and keeps the new server only once that has worked, so a
 * failed start leaves isRunning() false. The announcement comes last because it needs the port
 * really bound. stop() withdraws the announcement before it closes the server.
 */
#include "platform/server/HTTPServer.h"

#include "platform/core/RunLoop.h"
#include "platform/server/HTTPConnection.h"
#include "platform/server/Server.h"
#include "platform/server/ServiceAnnouncer.h"

#include <boost/system/system_error.hpp>

#include <unistd.h>

namespace server {

namespace {

std::string hostName() {
    // Zero-filled and passed one byte short, so the name ends in a null even if the system cuts it
    // off.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

}  // namespace

HTTPServer::HTTPServer(boost::asio::io_context& io) : io_(io) {}

HTTPServer::HTTPServer() : HTTPServer(core::RunLoop::main().io()) {}

HTTPServer::~HTTPServer() { stop(); }

bool HTTPServer::start(std::string* error) {
    stop();
    // Connections share this constant copy, so a name or document root set while running reaches
    // them only after the next start().
    auto config = std::make_shared<const HTTPConfig>(HTTPConfig{DocumentRoot(documentRoot_), name_});
    Server::HandlerFactory makeHandler = [make = makeConnection_, config]() -> std::shared_ptr<Handler> {
        if (make) return make(config);
        return std::make_shared<HTTPConnection>(config);
    };
    Server::Options options{.limits = limits_, .name = {}, .onlyHttp11 = true, .postNeedsContentLength = true};
    auto server = std::make_unique<Server>(io_, std::move(makeHandler), std::move(options));
    // port_ is about to take the bound port, so the requested one is kept for stop(): asking for 0
    // may give 50123 while running and 0 again afterwards.
    configuredPort_ = port_;
    try {
        server->start(configuredPort_, interface_);
    } catch (const boost::system::system_error& failure) {
        // A machine without IPv6 still serves every IPv4 address.
        if (interface_ != "::") {
            if (error) *error = failure.what();
            return false;
        }
        // The same Server can be started again, since it stores a listener only after listening
        // has succeeded.
        try {
            server->start(configuredPort_, "0.0.0.0");
        } catch (const boost::system::system_error& again) {
            if (error) *error = again.what();
            return false;
        }
    }
    port_ = server->port();
    server_ = std::move(server);
    publishedName_ = name_.empty() ? hostName() : name_;
    announcer_ = std::make_unique<ServiceAnnouncer>(type_, name_, port_);
    return true;
}

void HTTPServer::stop() {
    announcer_.reset();
    publishedName_.reset();
    // start() passes through here too; without a server, restoring the port would overwrite one
    // just given to setPort().
    if (!server_) return;
    server_->stop();
    server_.reset();
    port_ = configuredPort_;
}

bool HTTPServer::isRunning() const { return server_ != nullptr; }

bool HTTPServer::isAnnounced() const { return announcer_ && announcer_->isPublished(); }

std::size_t HTTPServer::connectionCount() const { return server_ ? server_->connectionCount() : 0; }

}  // namespace server
