#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace catalogue_server {

// What the handler answers. Besides the message itself it can ask the connection to wait before
// answering, or never to answer at all, which is how slow and silent servers are played.
struct Response {
    enum class Delivery { Now, AfterDelay, Never };

    unsigned status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Delivery delivery = Delivery::Now;
    std::chrono::milliseconds delay{0};  // with AfterDelay

    static Response make(unsigned status, std::string_view contentType, std::string body);
    static Response html(unsigned status, std::string body);
    static Response text(unsigned status, std::string body);
    static Response json(unsigned status, std::string body);
    static Response error(unsigned status, std::string_view message);  // a small HTML page
    static Response never();

    Response& withHeader(std::string name, std::string value);
    std::optional<std::string_view> header(std::string_view name) const;
};

}  // namespace catalogue_server
