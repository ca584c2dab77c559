#pragma once

#include "platform/core/Forward.h"
#include "platform/server/Forward.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// The Wi-Fi sharing of the downloads folder, as the downloads screen sets it up: the embedded server
// (type "_http._tcp.", connection class MyHTTPConnection, the downloads folder as document root), the
// switch that starts or stops it, and "server_add" in the user defaults, which tells where it is reached.
class SharingServer {
public:
    // Where it listens: port 8080 on every address of both families; tests keep to 127.0.0.1.
    struct Endpoint {
        std::uint16_t port = 8080;
        std::string interface = "::";
    };

    // Makes and configures the server and observes "LocalhostAdressesResolved"; starts nothing.
    explicit SharingServer(const std::filesystem::path& documentsFolder);
    SharingServer(const std::filesystem::path& documentsFolder, Endpoint endpoint);
    ~SharingServer();
    SharingServer(const SharingServer&) = delete;
    SharingServer& operator=(const SharingServer&) = delete;

    // On: unless already published, listens on the endpoint's port (a failure changes nothing that follows) and looks
    // the addresses up in the background. Off: stops, and "server_add" reads "Server Off".
    void startStopServer(bool on);
    // Any thread (the lookup's): "server_add" from the table, en0's address, else en1's, else the
    // first that is not a loopback address, else the loopback one.
    void displayInfoUpdate(const core::Notification& notification);

    server::HTTPServer& httpServer() { return *httpServer_; }

private:
    Endpoint endpoint_;
    std::unique_ptr<server::HTTPServer> httpServer_;
};
