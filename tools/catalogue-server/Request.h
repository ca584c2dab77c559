#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace catalogue_server {

// One HTTP request as the handler sees it: no sockets, so tests build these by hand.
struct Request {
    std::string method = "GET";
    std::string target = "/";                                 // origin form: path and query, as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string remoteAddress = "127.0.0.1";

    // The first header of that name, compared without regard to case.
    std::optional<std::string_view> header(std::string_view name) const;
};

}  // namespace catalogue_server
