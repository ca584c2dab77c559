#pragma once

#include "tools/catalogue-server/AdvertisingConfig.h"
#include "tools/catalogue-server/Catalogue.h"
#include "tools/catalogue-server/RequestLog.h"
#include "tools/catalogue-server/Switches.h"
#include "tools/catalogue-server/ThumbnailCache.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace catalogue_server {

struct Request;
struct Response;
class Target;

// Everything the demo catalogue server answers, as a function from request to response: the
// sockets live elsewhere (CatalogueServer), so tests call handle() directly. Safe to call from
// several threads.
//
// Addresses: "/KestruneData.plist"; "/scripts/jsonNew.php?q=paged[&genre=G][&search=S][&page=P]
// [&pageSize=N]" and "?q=cats"; "/scripts/viewVid.php?q=VID"; "/Tovix.php"; "/termsm.php";
// "/thumbs/NAME.jpg"; "/media/VID.EXT" (mp4, mov, m4v, mp3; byte ranges, suggested names);
// "/redirect/VID.EXT" (302 to the media file). Control, from 127.0.0.1 only and never logged:
// "/__control" (the settings of Switches; without any, the current ones), "/__control/log"
// (the request log, one target a line; "?clear" empties it).
class CatalogueHandler {
public:
    explicit CatalogueHandler(std::uint64_t seed = Catalogue::kDefaultSeed);

    Response handle(const Request& request);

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
