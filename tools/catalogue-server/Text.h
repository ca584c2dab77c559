#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace catalogue_server {

// Text helpers the handler and the pages share, beside server::HttpText.
class Text {
public:
    // Decodes %XX escapes, and "+" as a space when asked (query values). Nothing for a broken escape.
    static std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

    // Folds case for matching: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic capitals become
    // small letters; other characters and bytes that are no UTF-8 stay as they are.
    static std::string foldCase(std::string_view utf8);

    // A decimal number with an optional leading minus (unsigned ones: server::HttpText::parseUnsigned).
    static std::optional<std::int64_t> parseSigned(std::string_view text);
};

}  // namespace catalogue_server
