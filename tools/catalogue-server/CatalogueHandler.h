#pragma once

#include "tools/catalogue-server/AdvertisingConfig.h"
#include "tools/catalogue-server/Catalogue.h"
#include "tools/catalogue-server/Request.h"
#include "tools/catalogue-server/RequestLog.h"
#include "tools/catalogue-server/Response.h"
#include "tools/catalogue-server/Switches.h"
#include "tools/catalogue-server/ThumbnailCache.h"

#include "platform/server/Handler.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace catalogue_server {

class Target;

// Everything the demo catalogue server answers, as a function from request to response: the
// sockets live in the server core (CatalogueServer serves it there), so tests call handle()
// directly. Safe to call from several threads; one handler serves every connection.
//
// Addresses: "/KestruneData.plist"; "/scripts/jsonNew.php?q=paged[&genre=G][&search=S][&page=P]
// [&pageSize=N]" and "?q=cats"; "/scripts/viewVid.php?q=VID"; "/Tovix.php"; "/termsm.php";
// "/thumbs/NAME.jpg"; "/media/VID.EXT" (mp4, mov, m4v, mp3; byte ranges, suggested names);
// "/redirect/VID.EXT" (302 to the media file). Control, from 127.0.0.1 only and never logged:
// "/__control" (the settings of Switches; without any, the current ones), "/__control/log"
// (the request log, one target a line; "?clear" empties it).
class CatalogueHandler final : public server::Handler {
public:
    explicit CatalogueHandler(std::uint64_t seed = Catalogue::kDefaultSeed);

    Response handle(const Request& request);

    // As a server core handler: every method reaches handle(), which answers 405 itself, with "Allow".
    bool supportsMethod(std::string_view, std::string_view) override { return true; }
    std::optional<Response> respond(const Request& request) override { return handle(request); }

    // "http://host:port" for addresses in answers to requests without a usable Host header.
    void setBaseUrl(std::string base);

    Switches& switches() { return switches_; }
    RequestLog& requestLog() { return log_; }
    const Catalogue& catalogue() const { return catalogue_; }
    const AdvertisingConfig& advertisingConfig() const { return advertisingConfig_; }

private:
    std::string baseFor(const Request& request) const;
    Response control(const Request& request, const Target& target);
    Response paged(const Target& target, const std::string& base) const;
    Response categoryList(const std::string& base) const;
    Response videoPage(const Target& target, const std::string& base) const;
    Response thumbnail(const std::string& path);
    // "/ads/WxH.jpg?n=N" (an ad image of a fixed kind) and "/ads/WxH.html" (its page).
    Response ad(const Target& target) const;
    Response media(const Request& request, const std::string& path) const;
    Response redirect(const std::string& path, const std::string& base) const;

    const Catalogue catalogue_;
    const AdvertisingConfig advertisingConfig_;
    ThumbnailCache thumbnails_;
    Switches switches_;
    RequestLog log_;
    mutable std::mutex baseMutex_;
    std::string base_ = "http://127.0.0.1";
};

}  // namespace catalogue_server
