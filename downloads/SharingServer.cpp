/*
 * Runs an embedded web server over the downloads folder and records in the user defaults where it
 * can be reached. Switching it on starts the server and a background address lookup; the lookup's
 * result comes back as a notification, from which the stored address is written. Switching it off
 * overwrites that text at once.
 */
#include "downloads/SharingServer.h"

#include "downloads/MyHTTPConnection.h"
#include "downloads/localhostAddresses.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/server/HTTPServer.h"

#include <cstdio>

namespace {

// Interface names on Linux are not en0 and en1: then the first address that reaches beyond this machine.
std::string sharingAddress(const core::Dictionary& table) {
    // The order of the names is the order of preference: en1 counts only when en0 is absent or its
    // value is not text.
    for (const char* name : {"en0", "en1"})
        if (const core::Value* address = table.find(name); address && address->isText()) return address->text();
    for (const auto& [name, address] : table)
        if (address.isText() && !address.text().starts_with("127.")) return address.text();
    for (const auto& [name, address] : table)  // no network: still reached from this machine
        if (address.isText()) return address.text();
    return {};
}

}  // namespace

SharingServer::SharingServer(const std::filesystem::path& documentsFolder, Endpoint endpoint)
    : endpoint_(std::move(endpoint)), httpServer_(std::make_unique<server::HTTPServer>()) {
    httpServer_->setInterface(endpoint_.interface);
    httpServer_->setType("_http._tcp.");
    httpServer_->setConnectionClass<MyHTTPConnection>();
    httpServer_->setDocumentRoot(documentsFolder);
    // The handler captures this, and this is also the key under which the destructor removes it;
    // without that removal a later notification would call into a destroyed object.
    core::NotificationCenter::defaultCenter().addObserver(
        this, std::string(localhostAddresses::kNotification),
        [this](const core::Notification& notification) { displayInfoUpdate(notification); });
}

SharingServer::SharingServer(const std::filesystem::path& documentsFolder)
    : SharingServer(documentsFolder, Endpoint{}) {}

SharingServer::~SharingServer() { core::NotificationCenter::defaultCenter().removeObserver(this); }

void SharingServer::startStopServer(bool on) {
    if (!on) {
        httpServer_->stop();
        auto& defaults = core::UserDefaults::standard();
        defaults.setString("server_add", "Server Off");
        defaults.synchronize();
        return;
    }
    // A published name means the server is already up, so a repeated "on" neither restarts it nor
    // looks the addresses up again.
    if (httpServer_->publishedName()) return;
    httpServer_->setPort(endpoint_.port);
    httpServer_->start();
    // Nothing is stored here: "server_add" keeps its former text until the lookup's notification
    // reaches displayInfoUpdate.
    localhostAddresses::listInBackground();
}

void SharingServer::displayInfoUpdate(const core::Notification& notification) {
    // The pointer form of any_cast gives null instead of throwing when the payload has another
    // type, so such a notification leaves the stored address as it was.
    const auto* table = std::any_cast<core::Value>(&notification.userInfo);
    if (!table || !table->isDictionary()) return;
    const core::Dictionary addresses = table->dictionary();
    char text[300];
    std::snprintf(text, sizeof text, "http://%s:%d", sharingAddress(addresses).c_str(), int(httpServer_->port()));
    auto& defaults = core::UserDefaults::standard();
    defaults.setString("server_add", text);
    defaults.synchronize();
}
