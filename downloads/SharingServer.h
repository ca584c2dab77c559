#pragma once

#include "platform/core/Forward.h"
#include "platform/server/Forward.h"

#include <cstdint>
#include <filesystem>
#include <memory>

// The Wi-Fi sharing of the downloads folder, as the downloads screen sets it up: the embedded server
// (type "_http._tcp.", connection class MyHTTPConnection, the downloads folder as document root), the
// switch that starts or stops it, and "server_add" in the user defaults, which tells where it is reached.
class SharingServer {
public:
    static constexpr std::uint16_t kPort = 8080;

    // Makes and configures the server and observes "LocalhostAdressesResolved"; starts nothing.
    explicit SharingServer(const std::filesystem::path& documentsFolder);
    ~SharingServer();
    SharingServer(const SharingServer&) = delete;
    SharingServer& operator=(const SharingServer&) = delete;

    // On: unless already published, listens on 8080 (a failure changes nothing that follows) and looks
    // the addresses up in the background. Off: stops, and "server_add" reads "Server Off".
    void startStopServer(bool on);
    // Any thread (the lookup's): "server_add" from the table, en0's address, else en1's, else the
    // first that is not a loopback address, else the loopback one.
    void displayInfoUpdate(const core::Notification& notification);

    server::HTTPServer& httpServer() { return *httpServer_; }

private:
    std::unique_ptr<server::HTTPServer> httpServer_;
};
