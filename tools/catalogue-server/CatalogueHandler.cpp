/*
 * Answers the demo server's requests: feeds, video pages, thumbnails, ads, clips and redirects,
 * plus a control path that changes how they behave. The method handle checks and parses the
 * request, notes it in the log, works out the base address and passes it on by path. Catalogue and
 * identifiers come from the seed, while the switches set through the control path are read anew
 * for the answers they affect, so a test can change a fault between two requests. Paths in the
 * catalogue hold no host; the base is added as an answer is made.
 */
#include "tools/catalogue-server/CatalogueHandler.h"
#include "platform/core/Html.h"

#include "tools/catalogue-server/Limits.h"
#include "tools/catalogue-server/MediaFile.h"
#include "tools/catalogue-server/Pages.h"
#include "tools/catalogue-server/Request.h"
#include "tools/catalogue-server/Response.h"
#include "tools/catalogue-server/Target.h"
#include "tools/catalogue-server/Text.h"

#include "platform/server/ByteRange.h"
#include "platform/server/HttpText.h"


namespace catalogue_server {

namespace {

using nlohmann::json;

constexpr std::string_view kControlPath = "/__control";
constexpr std::string_view kControlLogPath = "/__control/log";
// Together with the limit on the page size, this keeps the product in paged within 64 bits, so
// check that product before raising either.
constexpr std::uint64_t kLargestPage = 1'000'000'000;
constexpr std::size_t kLongestHost = 255;

// The item as sent: a thumbnail path on this server becomes an absolute address.
json withBase(const json& item, const std::string& base) {
    // Works on a copy, as the item belongs to the catalogue and the next client may use another
    // host. A missing, null or non-text "img" is passed on as it is.
    json copy = item;
    if (auto img = copy.find("img"); img != copy.end() && img->is_string() && img->get<std::string>().starts_with("/"))
        *img = base + img->get<std::string>();
    return copy;
}

// Applies a feed switch to a good answer.
Response feedAnswer(const FeedSwitch& feedSwitch, const json& answer, const json& content) {
    Response response;
    switch (feedSwitch.fault) {
    case FeedFault::Status500: response = Response::error(500, "Internal Server Error"); break;
    case FeedFault::Status201: response = Response::json(201, answer.dump()); break;
    case FeedFault::ArrayBody: response = Response::json(200, content.dump()); break;
    case FeedFault::None: response = Response::json(200, answer.dump()); break;
    }
    // Applied after the fault is chosen, so an error answer can be delayed too.
    if (feedSwitch.delay.count() > 0) {
        response.delivery = Response::Delivery::AfterDelay;
        response.delay = feedSwitch.delay;
    }
    return response;
}

// "NAME.EXT" at the end of `path` after `prefix`; nothing when there is no extension.
std::optional<std::pair<std::string, std::string>> splitFileName(const std::string& path, std::string_view prefix) {
    // The path must start with the prefix, which the callers' routing ensures; substr throws on a
    // shorter path.
    std::string_view name = std::string_view(path).substr(prefix.size());
    // Splits at the last dot, so "a.b.mp4" gives "a.b" and "mp4". A name ending in a dot gives an
    // empty extension, which is left for the caller to refuse.
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.find('/') != std::string_view::npos) return std::nullopt;
    return std::pair{std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

// The Host header is copied into addresses in pages and feeds, so only the characters of names,
// IPv4 addresses, bracketed IPv6 addresses and ports pass. Quotes, spaces, slashes and angle
// brackets make baseFor fall back to the base that was set.
bool isPlainHost(std::string_view host) {
    if (host.empty() || host.size() > kLongestHost) return false;
    for (char c : host) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == ':' || c == '[' || c == ']';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

// Members are built in the order the class declares them, so catalogue_ has to come before
// thumbnails_ there to be complete when it is handed over.
CatalogueHandler::CatalogueHandler(std::uint64_t seed)
    : catalogue_(seed), advertisingConfig_(seed), thumbnails_(catalogue_) {}

void CatalogueHandler::setBaseUrl(std::string base) {
    std::lock_guard lock(baseMutex_);
    base_ = std::move(base);
}

std::string CatalogueHandler::baseFor(const Request& request) const {
    // Addresses in answers use the host the client asked for, so "localhost" stays "localhost".
    if (auto host = request.header("Host"); host && isPlainHost(*host)) return "http://" + std::string(*host);
    // Returns a copy made under the lock, so setBaseUrl may run on another thread meanwhile.
    std::lock_guard lock(baseMutex_);
    return base_;
}

Response CatalogueHandler::handle(const Request& request) {
    if (request.method != "GET" && request.method != "HEAD")
        return Response::error(405, "Method Not Allowed").withHeader("Allow", "GET, HEAD");
    auto target = Target::parse(request.target);
    if (!target) return Response::error(400, "Bad Request");
    const std::string& path = target->path();
    // Comes before the log, so that reading or clearing the log does not add to it.
    if (path == kControlPath || path == kControlLogPath) return control(request, *target);

    // The raw target is noted, query included, before the path is matched, so requests that end in
    // 404 appear as well. Those refused above for their method or a malformed target do not.
    log_.add(request.target);
    const std::string base = baseFor(request);
    if (path == "/KestruneData.plist") return advertisingConfig_.respond(switches_.config());
    if (path == "/scripts/jsonNew.php") {
        // A missing q compares unequal to both names and so ends in the 400.
        auto q = target->parameter("q");
        if (q == "paged") return paged(*target, base);
        if (q == "cats") return categoryList(base);
        return Response::error(400, "Unknown feed");
    }
    if (path == "/scripts/viewVid.php") return videoPage(*target, base);
    if (path == "/Tovix.php") return Response::html(200, Pages::help());
    if (path == "/termsm.php") return Response::html(200, Pages::terms());
    if (path.starts_with("/thumbs/")) return thumbnail(path);
    if (path.starts_with("/media/")) return media(request, path);
    if (path.starts_with("/redirect/")) return redirect(path, base);
    if (path.starts_with("/ads/")) return ad(*target);
    return Response::error(404, "Not Found");
}

Response CatalogueHandler::control(const Request& request, const Target& target) {
    // Compares the text of the IPv4 loopback address, so a client on the same machine that
    // connects over IPv6 is refused as well.
    if (request.remoteAddress != "127.0.0.1") return Response::error(403, "Forbidden");
    if (target.path() == kControlLogPath) {
        if (target.has("clear")) {
            log_.clear();
            return Response::text(200, "ok\n");
        }
        std::string lines;
        for (const std::string& entry : log_.targets()) lines += entry + "\n";
        return Response::text(200, lines);
    }
    // Without parameters the path reports the switches; with them it changes them and answers 400
    // with the reason when they are not accepted.
    if (target.parameters().empty()) return Response::text(200, switches_.describe());
    if (auto error = switches_.apply(target.parameters())) return Response::text(400, *error + "\n");
    return Response::text(200, "ok\n");
}

Response CatalogueHandler::paged(const Target& target, const std::string& base) const {
    // A missing parameter takes its default, but one that is present and does not parse, or is
    // over the limit, gives no value and leads to the 400. Pages count from 1, so 0 is refused as
    // well; it would wrap in the subtraction below.
    auto page = server::HttpText::parseUnsigned(target.parameter("page").value_or("1"), kLargestPage);
    auto pageSize = server::HttpText::parseUnsigned(target.parameter("pageSize").value_or(std::to_string(limits::kDefaultPageSize)),
                                        limits::kLargestPageSize);
    if (!page || *page == 0 || !pageSize || *pageSize == 0) return Response::error(400, "Bad page or pageSize");

    const std::vector<const Video*> selected = catalogue_.select(target.parameter("genre"), target.parameter("search"));
    json content = json::array();
    const std::uint64_t first = (*page - 1) * *pageSize;  // both bounded, so this cannot overflow
    // Page 2 with a size of 35 sends entries 35 to 69. A page past the end sends an empty list
    // with status 200 and the same total.
    for (std::uint64_t i = first; i < selected.size() && i < first + *pageSize; ++i)
        content.push_back(withBase(selected[i]->item, base));

    // Read once, so the total, the fault and the delay of an answer come from the same setting.
    const FeedSwitch feedSwitch = switches_.feed();
    // The total counts all the matches, not just this page, unless the switch gives another number
    // to send.
    const json answer = {{"data",
                          {{"content", content},
                           {"total", feedSwitch.total.value_or(static_cast<std::int64_t>(selected.size()))}}}};
    return feedAnswer(feedSwitch, answer, content);
}

Response CatalogueHandler::categoryList(const std::string& base) const {
    json content = json::array();
    for (const Category& category : catalogue_.categories()) content.push_back(withBase(category.item, base));
    // Unlike the paged feed, this one has no total and is sent whole.
    const json answer = {{"data", {{"content", content}}}};
    return feedAnswer(switches_.categories(), answer, content);
}

Response CatalogueHandler::videoPage(const Target& target, const std::string& base) const {
    const std::vector<Video>& videos = catalogue_.videos();
    // A missing q becomes an empty key, which no video has, so it gets the 404 too.
    const Video* video = catalogue_.video(target.parameter("q").value_or(""));
    if (!video) return Response::error(404, "No such video");
    // The pointer lies inside this same vector, so the difference is the video's index. The
    // remainder makes the last video, 299, lead back to 0.
    const Video& next = videos[(static_cast<std::size_t>(video - videos.data()) + 1) % videos.size()];
    return Response::html(200, Pages::video(*video, next, base));
}

Response CatalogueHandler::thumbnail(const std::string& path) {
    // The name may be a video's key or "cat-" and a category id, as the catalogue writes them. One
    // that thumbnails_ has no picture for gets a 404.
    auto name = splitFileName(path, "/thumbs/");
    if (!name || name->second != "jpg") return Response::error(404, "No such thumbnail");
    auto jpeg = thumbnails_.jpeg(name->first);
    if (!jpeg) return Response::error(404, "No such thumbnail");
    return Response::make(200, "image/jpeg", *jpeg);
}

Response CatalogueHandler::ad(const Target& target) const {
    struct Kind {
        std::string_view name;
        int width, height;
    };
    static constexpr Kind kKinds[] = {{"320x50", 320, 50}, {"728x90", 728, 90}, {"300x250", 300, 250}};
    static constexpr std::uint32_t kColours[] = {0xd9482b, 0x2b8ad9, 0x3fa34d, 0xc9a227};
    auto name = splitFileName(target.path(), "/ads/");
    if (!name) return Response::error(404, "No such ad");
    for (const Kind& kind : kKinds) {
        if (name->first != kind.name) continue;
        if (name->second == "html") return Response::html(200, Pages::ad(kind.name));
        // A known size with another extension leaves the loop and ends in the 404 below.
        if (name->second != "jpg") break;
        // Each request number gets the next colour, so a refreshed ad shows as a new one.
        const auto n = server::HttpText::parseUnsigned(target.parameter("n").value_or("0"), 1u << 30).value_or(0);
        // The 4 is the number of colours, so change it together with the list. Request 5 gets
        // colour 1; a missing or unreadable n counts as 0.
        return Response::make(200, "image/jpeg", ThumbnailCache::encode(kind.width, kind.height, kColours[n % 4]));
    }
    return Response::error(404, "No such ad");
}

Response CatalogueHandler::media(const Request& request, const std::string& path) const {
    auto name = splitFileName(path, "/media/");
    // Both lookups are skipped when the name did not split, so name is not read while empty.
    const Video* video = name ? catalogue_.video(name->first) : nullptr;
    auto contentType = name ? MediaFile::contentType(name->second) : std::nullopt;
    if (!video || !contentType) return Response::error(404, "No such media file");

    const std::uint64_t length = MediaFile::length(video->key, name->second);
    // Besides giving its own message, this ensures at least one byte for the range arithmetic
    // below.
    if (length == 0) return Response::error(404, "No such media file: the demo clips have not been made");
    const std::int64_t version = switches_.mediaVersion();
    // Both validators are made from the version, so changing it through the control path makes a
    // client's partly loaded clip out of date.
    const std::string etag = MediaFile::etag(video->key, version), lastModified = MediaFile::lastModified(version);
    // Only the range asked for is read from the clip. A validator that no longer matches gets the whole file,
    // as If-Range asks.
    using server::ByteRange;
    const auto ifRange = request.header("If-Range");
    // Without If-Range, the Range header counts as it is. Otherwise the value must equal one of
    // the two validators exactly, or the range is dropped and the answer is a 200 with the whole
    // clip.
    const bool rangeStands = !ifRange || *ifRange == etag || *ifRange == lastModified;
    const ByteRange range = ByteRange::parse(rangeStands ? request.header("Range") : std::nullopt, length);
    Response response;
    // Answered before any bytes are read, as no part of the clip fits the range. Content-Range
    // still goes along, to tell the client the real length.
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        response = Response::error(416, "Range Not Satisfiable");
        response.withHeader("Content-Range", range.contentRange(length));
        return response;
    }
    response = Response::make(range.kind == ByteRange::Kind::Part ? 206 : 200, *contentType,
                              MediaFile::bytes(video->key, range.first, range.last - range.first + 1, version, name->second));
    if (range.kind == ByteRange::Kind::Part) response.withHeader("Content-Range", range.contentRange(length));
    response.withHeader("Accept-Ranges", "bytes");
    response.withHeader("ETag", etag);
    response.withHeader("Last-Modified", lastModified);
    response.withHeader("Content-Disposition", MediaFile::contentDisposition(*video, name->second));
    return response;
}

Response CatalogueHandler::redirect(const std::string& path, const std::string& base) const {
    auto name = splitFileName(path, "/redirect/");
    // An unknown key or extension is refused here, before the client is sent on. Whether the clip
    // has been made is not checked, so a missing one shows as a 404 only at the second request.
    if (!name || !catalogue_.video(name->first) || !MediaFile::contentType(name->second))
        return Response::error(404, "No such media file");
    std::string location = base + "/media/" + name->first + "." + name->second;
    // The address is escaped for the page but goes unescaped into the Location header, where
    // markup rules do not apply.
    Response response = Response::html(302, "<!DOCTYPE html>\n<p><a href=\"" + core::escapeHtml(location) +
                                                "\">Moved here</a></p>\n");
    response.withHeader("Location", location);
    return response;
}

}  // namespace catalogue_server
