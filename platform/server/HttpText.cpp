/*
 * Compares header tokens and parses decimal numbers by plain ASCII rules, independent of the
 * locale.
 */
#include "platform/server/HttpText.h"

namespace server {

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool HttpText::equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

std::optional<std::uint64_t> HttpText::parseUnsigned(std::string_view text, std::uint64_t largest) {
    // The largest 19-digit number, 9999999999999999999, is below the 64-bit maximum of
    // 18446744073709551615. Length is counted in characters, so leading zeros use it up too.
    if (text.empty() || text.size() > 19) return std::nullopt;  // 19 digits cannot overflow
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // "407" builds up as 4, 40, 407.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > largest) return std::nullopt;
    return value;
}

}  // namespace server
