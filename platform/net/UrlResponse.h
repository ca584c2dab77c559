#pragma once

#include "platform/net/HttpHeaders.h"

#include <optional>
#include <string>

namespace net {

// The answer's head as UrlLoader hands it over: status and headers of the last answer, and the address
// that the redirects led to. One can also be made for an address alone, with a MIME type and an
// expected length of the caller's.
struct UrlResponse {
    static constexpr long long kUnknownLength = -1;

    int statusCode = 0;
    HttpHeaders headers;
    std::string url;
    std::string mimeType{};
    long long expectedContentLength = kUnknownLength;
    std::optional<std::string> textEncodingName{};

    // initWithURL:MIMEType:expectedContentLength:textEncodingName:
    static UrlResponse withUrl(std::string url, std::string mimeType, long long expectedContentLength,
                               std::optional<std::string> textEncodingName);

    // The file name the answer suggests: its Content-Disposition, else the address's last path component,
    // else "unknown"; always one safe path component.
    std::string suggestedFilename() const;
};

}  // namespace net
