#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Text helpers for headers and pages.
class HttpText {
public:
    // Header names and tokens compare without regard to ASCII case.
    static bool equalsIgnoringCase(std::string_view a, std::string_view b);
    // A decimal number without sign, at most `largest`; nothing for anything else.
    static std::optional<std::uint64_t> parseUnsigned(std::string_view text, std::uint64_t largest);
};

}  // namespace server
