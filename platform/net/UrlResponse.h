#pragma once

#include "platform/net/HttpHeaders.h"

#include <string>

namespace net {

// The answer's head as UrlLoader hands it over: status and headers of the last answer, and the address
// that the redirects led to.
struct UrlResponse {
    int statusCode = 0;
    HttpHeaders headers;
    std::string url;
};

}  // namespace net
