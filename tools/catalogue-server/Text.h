#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace catalogue_server {

// Text helpers the handler and the pages share.
class Text {
public:
    static bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

    // Decodes %XX escapes, and "+" as a space when asked (query values). Nothing for a broken escape.
    static std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

    // Folds case for matching: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic capitals become
    // small letters; other characters and bytes that are no UTF-8 stay as they are.
    static std::string foldCase(std::string_view utf8);

    static std::string escapeHtml(std::string_view text);

    // A decimal number without sign, at most `largest`; nothing for anything else.
    static std::optional<std::uint64_t> parseUnsigned(std::string_view text, std::uint64_t largest);
    // The same with an optional leading minus.
    static std::optional<std::int64_t> parseSigned(std::string_view text);
};

}  // namespace catalogue_server
