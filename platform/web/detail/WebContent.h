#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace web::detail {

// What an answer holds and how the web view shows it: HTML as it is; an image, or plain text, in a small
// page made for it; anything else not at all.
class WebContent {
public:
    enum class Kind { Html, Image, Text, Unsupported };

    // From the Content-Type's media type; with none, from the first bytes.
    static Kind classify(std::string_view contentType, std::span<const std::uint8_t> body);
    // The charset parameter, lower case; "" when there is none.
    static std::string charsetOf(std::string_view contentType);
    // A <meta charset> or http-equiv Content-Type near the top of an HTML page, lower case; "" for none.
    static std::string declaredCharset(std::span<const std::uint8_t> html);

    // The bytes as valid UTF-8 for the parser: converted from `charset` when it names another one, a
    // leading byte-order mark dropped, every invalid sequence and NUL replaced by U+FFFD.
    static std::string decodeText(std::span<const std::uint8_t> bytes, std::string_view charset);

    static std::string imagePage(std::string_view url);
    static std::string textPage(std::string_view text);
};

}  // namespace web::detail
