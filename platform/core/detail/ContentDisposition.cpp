/*
 * Picks a file name out of a Content-Disposition header value. The value is first split into name
 * and value pairs, then the pairs are searched for the extended and the plain form of the name.
 * The extended form is percent-decoded and converted to UTF-8 according to its charset, and one
 * that cannot be used falls back to the plain form, which is returned as its bytes came.
 */
#include "platform/core/detail/ContentDisposition.h"

#include "platform/core/Url.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace core::detail {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // Taken as unsigned char, since std::tolower is undefined for negative values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length; 0 marks a continuation byte or an invalid lead.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // The mask keeps the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07
        // for 4.
        unsigned code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The least code point that needs each length, indexed by length, to refuse overlong
        // forms: C0 AF decodes to 0x2F, below 0x80.
        static constexpr unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Latin-1 bytes equal their code points, so two bytes are enough: E9 becomes C3 A9.
std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The parameters of a Content-Disposition value ("attachment; filename=\"a b.mp4\""), names in lower
// case, quoted values unquoted.
std::vector<std::pair<std::string, std::string>> dispositionParameters(std::string_view value) {
    std::vector<std::pair<std::string, std::string>> parameters;
    std::size_t i = value.find(';');  // the disposition type comes first
    while (i < value.size()) {
        ++i;  // past ";"
        const std::size_t end = value.find_first_of("=;", i);
        // A parameter without "=" is skipped. At the end of the value `i` becomes npos, which also
        // ends the loop.
        if (end == std::string_view::npos || value[end] == ';') {
            i = end;
            continue;
        }
        std::string name = lower(trimmed(value.substr(i, end - i)));
        i = end + 1;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
        std::string parameter;
        if (i < value.size() && value[i] == '"') {
            // A ";" inside the quotes belongs to the value, and a backslash makes the next
            // character literal, so \" does not end it. Without a closing quote the rest of the
            // header is taken.
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) ++i;
                parameter.push_back(value[i]);
            }
            // Anything between the closing quote and the next ";" is dropped.
            i = value.find(';', i);
        } else {
            const std::size_t semicolon = value.find(';', i);
            parameter = std::string(trimmed(value.substr(i, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - i)));
            i = semicolon;
        }
        parameters.emplace_back(std::move(name), std::move(parameter));
    }
    return parameters;
}

// An RFC 5987 value: charset "'" [language] "'" percent-encoded bytes. No value for another charset
// or for bytes that are not what the charset says.
std::optional<std::string> extendedValue(std::string_view value) {
    const std::size_t first = value.find('\'');
    // The language between the two quotes is passed over: UTF-8'en'a%20b gives the charset utf-8
    // and the bytes a%20b.
    const std::size_t second = first == std::string_view::npos ? first : value.find('\'', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string charset = lower(value.substr(0, first));
    std::string decoded = Url::percentDecode(value.substr(second + 1));
    if (charset == "utf-8") return validUtf8(decoded) ? std::optional(decoded) : std::nullopt;
    if (charset == "iso-8859-1") return latin1ToUtf8(decoded);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ContentDisposition::filename(std::string_view value) {
    std::optional<std::string> extended;
    std::string plain;
    bool extendedSeen = false;
    for (const auto& [key, parameter] : dispositionParameters(value)) {
        // The first filename* decides, even when it proves unusable; later ones are not tried. For
        // the plain form the first that is not empty wins.
        if (key == "filename*" && !extendedSeen) {
            extendedSeen = true;
            extended = extendedValue(parameter);
        }
        if (key == "filename" && plain.empty()) plain = parameter;
    }
    // The extended form is preferred wherever it stood in the header.
    if (extended && !extended->empty()) return extended;
    if (!plain.empty()) return plain;
    return std::nullopt;
}

}  // namespace core::detail
