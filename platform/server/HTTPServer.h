#pragma once

#include <utility>  // before Asio, for g++ 12 in C++20

#include "platform/server/Forward.h"
#include "platform/server/Limits.h"

#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace server {

class HTTPConnection;
struct HTTPConfig;
class Server;
class ServiceAnnouncer;

// The embedded web server: it publishes a document root on a TCP port for IPv4 and IPv6, on the
// io_context of the thread that starts it (the main run loop's by default), makes one object of the
// configured connection class per accepted socket, and announces itself by DNS-SD. It serves HTTP/1.1
// only (505 otherwise), answers 405 for a method the connection turns down and 400 for a POST without
// Content-Length. Everything but port() is called on that thread.
class HTTPServer {
public:
    using ConnectionFactory = std::function<std::shared_ptr<HTTPConnection>(std::shared_ptr<const HTTPConfig>)>;

    explicit HTTPServer(boost::asio::io_context& io);
    HTTPServer();  // on core::RunLoop::main()
    ~HTTPServer();  // stops
    HTTPServer(const HTTPServer&) = delete;
    HTTPServer& operator=(const HTTPServer&) = delete;

    void setType(std::string type) { type_ = std::move(type); }
    const std::string& type() const { return type_; }
    // The configured name; empty (the default) publishes under the machine's own name.
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }
    // The port to listen on (0: a free one); while running, the one listened on. Any thread.
    void setPort(std::uint16_t port) { port_ = port; }
    std::uint16_t port() const { return port_; }
    // "::" by default: every address of both families; tests keep to "127.0.0.1".
    void setInterface(std::string address) { interface_ = std::move(address); }
    void setDocumentRoot(std::filesystem::path folder) { documentRoot_ = std::move(folder); }
    const std::filesystem::path& documentRoot() const { return documentRoot_; }
    template <typename Connection>
    void setConnectionClass() {
        makeConnection_ = [](std::shared_ptr<const HTTPConfig> config) {
            return std::make_shared<Connection>(std::move(config));
        };
    }
    void setLimits(const Limits& limits) { limits_ = limits; }

    // False, with the reason in `error` when given, when the port cannot be had.
    bool start(std::string* error = nullptr);
    // Ends the publication, closes the listening socket and drops every connection. Idempotent.
    void stop();

    bool isRunning() const;
    // From a successful start until the stop: the name it is published under (the host's own for an
    // empty name), whether or not a DNS-SD daemon has answered.
    std::optional<std::string> publishedName() const { return publishedName_; }
    // Whether the DNS-SD daemon has confirmed the publication.
    bool isAnnounced() const;
    std::size_t connectionCount() const;

private:
    boost::asio::io_context& io_;
    std::string type_;
    std::string name_;
    std::atomic<std::uint16_t> port_{0};
    std::uint16_t configuredPort_ = 0;
    std::string interface_ = "::";
    std::filesystem::path documentRoot_;
    ConnectionFactory makeConnection_;
    Limits limits_;
    std::unique_ptr<Server> server_;
    std::unique_ptr<ServiceAnnouncer> announcer_;
    std::optional<std::string> publishedName_;
};

}  // namespace server
