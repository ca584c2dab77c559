#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// One HTTP request as a handler sees it: no sockets, so tests build these by hand.
struct Request {
    std::string method = "GET";
    std::string target = "/";  // as sent: origin form, percent escapes and any query left as they are
    unsigned version = 11;     // 10 for HTTP/1.0, 11 for HTTP/1.1
    std::vector<std::pair<std::string, std::string>> headers;
    std::string remoteAddress = "127.0.0.1";
    std::uint64_t bodyLength = 0;  // announced by Content-Length; the body itself arrives in pieces

    // The first header of that name, compared without regard to case.
    std::optional<std::string_view> header(std::string_view name) const;
    // The target up to any "?".
    std::string_view path() const;
};

}  // namespace server
