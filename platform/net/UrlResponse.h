#pragma once

#include "platform/net/HttpHeaders.h"

#include <cstdint>
#include <string>

namespace net {

// The answer's head as UrlLoader and UrlConnection hand it over: status and headers of the last answer, and
// the address that the redirects led to.
struct UrlResponse {
    int statusCode = 0;
    HttpHeaders headers;
    std::string url;

    // The Content-Length, or -1 when the answer gives none (or one that is no length).
    std::int64_t expectedContentLength() const;
    // The name given by Content-Disposition, else the final address's last path component (see
    // core::Url::suggestedFilename).
    std::string suggestedFilename() const;
};

}  // namespace net
