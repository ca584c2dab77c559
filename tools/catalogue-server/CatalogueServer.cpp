/*
 * Puts one shared CatalogueHandler behind the server core's thread: the factory given to the
 * server hands out the same handler each time, so its switches and log are common to all
 * connections.
 */
#include "tools/catalogue-server/CatalogueServer.h"

namespace catalogue_server {

namespace {

constexpr const char* kServerName = "tovix-catalogue-server";

}  // namespace

CatalogueServer::CatalogueServer(std::uint64_t seed)
    : handler_(std::make_shared<CatalogueHandler>(seed)),
      server_([handler = handler_] { return handler; }, server::Server::Options{.limits = {}, .name = kServerName}) {}

CatalogueServer::~CatalogueServer() { stop(); }

void CatalogueServer::start(std::uint16_t port) {
    server_.start(port);
    // Must follow the start: with port 0 the real number is known only once the server listens.
    handler_->setBaseUrl(baseUrl());
}

void CatalogueServer::stop() { server_.stop(); }

std::string CatalogueServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port()); }

std::size_t CatalogueServer::connectionCount() const { return server_.connectionCount(); }

}  // namespace catalogue_server
