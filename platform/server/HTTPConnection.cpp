/*
 * Answers a request from the document root by default: the path is mapped to a file, the file
 * becomes an answer read from disk, and its extension picks the Content-Type. The server's call to
 * respond() lands in httpResponseForMethod(), which goes through filePathForURI() to
 * fileResponse(). A subclass that overrides the hook can build its own answers with fileResponse()
 * and dataResponse().
 */
#include "platform/server/HTTPConnection.h"

#include "platform/core/Url.h"
#include "platform/server/HttpText.h"

#include <array>
#include <limits>
#include <utility>

namespace server {

namespace {

// The view returned points at string literals, so it may outlive `path`. Case does not matter: an
// extension of "JPG" matches "jpg" and gives image/jpeg.
std::string_view contentTypeFor(const std::filesystem::path& path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
        {"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"}, {"css", "text/css"},
        {"txt", "text/plain; charset=utf-8"}, {"js", "text/javascript"},       {"json", "application/json"},
        {"png", "image/png"},                 {"jpg", "image/jpeg"},            {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},                 {"pdf", "application/pdf"},       {"mp4", "video/mp4"},
        {"m4v", "video/mp4"},                 {"mov", "video/quicktime"},       {"mp3", "audio/mpeg"},
        {"zip", "application/zip"},
    }};
    const std::string extension = core::Url::pathExtension(path.string());
    for (const auto& [known, type] : kTypes)
        if (HttpText::equalsIgnoringCase(extension, known)) return type;
    return "application/octet-stream";
}

}  // namespace

std::optional<Response> HTTPConnection::httpResponseForMethod(std::string_view method, std::string_view path) {
    (void)method;
    auto file = filePathForURI(path);
    if (!file) return std::nullopt;
    return fileResponse(*file);
}

Response HTTPConnection::fileResponse(const std::filesystem::path& path) {
    Response response = Response::file(path);
    // When the file cannot be opened, Response::file() returns a 404 page without a source. That
    // page already has its own text/html type, so adding one here would send two Content-Type
    // lines.
    if (response.source) response.headers.emplace_back("Content-Type", std::string(contentTypeFor(path)));
    return response;
}

Response HTTPConnection::dataResponse(std::string bytes, std::string_view contentType) {
    return Response::make(200, contentType, std::move(bytes));
}

// Bodies are 64-bit; what one may hold is the subclass's to bound as it takes the pieces.
std::uint64_t HTTPConnection::bodyLimit() const { return std::numeric_limits<std::uint64_t>::max(); }

}  // namespace server
