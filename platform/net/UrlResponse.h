#pragma once

#include "platform/net/HttpHeaders.h"

#include <cstdint>
#include <optional>
#include <string>

namespace net {

// The answer's head as UrlLoader and UrlConnection hand it over: status and headers of the last answer, and
// the address that the redirects led to. One can also be made for an address alone, with a MIME type and an
// expected length of the caller's.
struct UrlResponse {
    static constexpr std::int64_t kUnknownLength = -1;

    int statusCode = 0;
    HttpHeaders headers;
    std::string url;
    std::string mimeType{};
    std::optional<std::string> textEncodingName{};

    // initWithURL:MIMEType:expectedContentLength:textEncodingName: (a known length becomes the
    // answer's Content-Length).
    static UrlResponse withUrl(std::string url, std::string mimeType, std::int64_t expectedContentLength,
                               std::optional<std::string> textEncodingName);

    // The Content-Length, or -1 when the answer gives none (or one that is no length).
    std::int64_t expectedContentLength() const;
    // The name given by Content-Disposition, else the final address's last path component (see
    // core::Url::suggestedFilename), else "unknown"; always one safe path component.
    std::string suggestedFilename() const;
};

}  // namespace net
