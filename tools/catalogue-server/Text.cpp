/*
 * Decodes percent escapes, folds letter case and parses signed numbers. Case folding reads UTF-8
 * one character at a time: a well-formed two-byte sequence is turned into a code point, mapped and
 * written back as two bytes, while other bytes get at most ASCII lowering. The output therefore
 * has as many bytes as the input.
 */
#include "tools/catalogue-server/Text.h"

#include "platform/server/HttpText.h"

#include <limits>

namespace catalogue_server {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

char32_t foldCodePoint(char32_t c) {
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    // Capitals are even here and the small letter follows, so setting the low bit maps 0x100 to
    // 0x101 and leaves 0x101 alone.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
    // In these ranges the capitals are odd: 0x139 becomes 0x13A, and the even small letters stay.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c == 0x3C2) return 0x3C3;  // final sigma matches sigma
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Folding maps two-byte characters onto two-byte characters only.
void appendTwoByteUtf8(std::string& out, char32_t c) {
    // Five high bits go into the lead byte and six low bits into the second: 0x430 becomes D0 B0.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

std::optional<std::string> Text::percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text, so "%4" at the end is a broken escape.
            if (i + 2 >= text.size()) return std::nullopt;
            int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string Text::foldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        // Two-byte sequences hold every letter that folds beyond ASCII.
        if (byte >= 0xC2 && byte <= 0xDF && i + 1 < utf8.size() &&
            (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            char32_t c = ((byte & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
            appendTwoByteUtf8(out, foldCodePoint(c));
            i += 2;
        } else {
            out += asciiLower(utf8[i]);
            ++i;
        }
    }
    return out;
}

std::optional<std::int64_t> Text::parseSigned(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    // With the magnitude held to the largest int64, neither the cast nor the negation can
    // overflow.
    auto magnitude = server::HttpText::parseUnsigned(text, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    if (!magnitude) return std::nullopt;
    auto value = static_cast<std::int64_t>(*magnitude);
    return negative ? -value : value;
}

}  // namespace catalogue_server
