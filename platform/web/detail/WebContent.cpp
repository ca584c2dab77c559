/*
 * Decides how a web answer is shown and prepares its text for the parser. classify picks the kind
 * from the media type or the first bytes; charsetOf and declaredCharset find an encoding name in
 * the header or the markup, both through charsetAfter; decodeText uses such a name to produce
 * valid UTF-8. imagePage and textPage wrap other content in a small HTML page, so it can go the
 * same way as a real one. All of it works on its arguments alone.
 */
#include "platform/web/detail/WebContent.h"

#include "platform/core/Html.h"

#include "platform/core/Url.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace web::detail {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast matters: tolower is undefined for the negative values that bytes from 0x80 up can
    // have as char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\"'";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool startsWith(std::span<const std::uint8_t> body, std::string_view magic) {
    return body.size() >= magic.size() && std::equal(magic.begin(), magic.end(), body.begin(),
                                                     [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The value after "charset=" in `text`, up to a quote, space or semicolon.
std::string charsetAfter(std::string_view text) {
    const std::string low = lower(text);
    const auto at = low.find("charset=");
    if (at == std::string::npos) return {};
    // Skips the eight characters of "charset=". The view points into low, a local, so the result
    // is returned as a copy.
    std::string_view rest = std::string_view(low).substr(at + 8);
    while (!rest.empty() && (rest.front() == '"' || rest.front() == '\'' || rest.front() == ' ')) rest.remove_prefix(1);
    // Handles header values and tags alike: both charset="UTF-8" and <meta charset=utf-8/> give
    // "utf-8".
    const auto end = rest.find_first_of("\"'; \t\r\n>/");
    return std::string(trimmed(rest.substr(0, end)));
}

// No name counts as UTF-8, so decodeText converts nothing and only repairs what is invalid.
bool isUtf8(std::string_view charset) { return charset.empty() || charset == "utf-8" || charset == "utf8"; }

}  // namespace

WebContent::Kind WebContent::classify(std::string_view contentType, std::span<const std::uint8_t> body) {
    // Parameters are cut off first, so "text/html; charset=utf-8" compares as "text/html".
    std::string type = lower(trimmed(contentType.substr(0, contentType.find(';'))));
    if (type.empty()) {
        // Looks for PNG, JPEG and GIF signatures, and only when no type was sent; a stated type is
        // not overruled by the bytes. An empty body counts as HTML.
        if (startsWith(body, "\x89PNG") || startsWith(body, "\xFF\xD8\xFF") || startsWith(body, "GIF8")) return Kind::Image;
        return Kind::Html;
    }
    if (type == "text/html" || type == "application/xhtml+xml") return Kind::Html;
    if (type.starts_with("image/")) return Kind::Image;
    if (type == "text/plain") return Kind::Text;
    return Kind::Unsupported;
}

std::string WebContent::charsetOf(std::string_view contentType) { return charsetAfter(contentType); }

std::string WebContent::declaredCharset(std::span<const std::uint8_t> html) {
    const std::string head = lower(std::string_view(reinterpret_cast<const char*>(html.data()), std::min<std::size_t>(html.size(), 1024)));
    // Goes on past tags that name no charset, such as a viewport one, to the first that does.
    for (std::size_t at = head.find("<meta"); at != std::string::npos; at = head.find("<meta", at + 5)) {
        const auto end = head.find('>', at);
        // Ends at '>' so that "charset=" in later text is not taken for this tag's. A tag cut off
        // by the 1024-byte limit is read as far as it goes.
        const std::string_view tag = std::string_view(head).substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (std::string charset = charsetAfter(tag); !charset.empty()) return charset;
    }
    return {};
}

std::string WebContent::decodeText(std::span<const std::uint8_t> bytes, std::string_view charset) {
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string name = lower(charset);
    // Browsers read Latin-1 pages as Windows-1252, its superset.
    if (name == "iso-8859-1" || name == "latin1" || name == "us-ascii" || name == "ascii") name = "windows-1252";
    if (!isUtf8(name)) {
        gsize written = 0;
        // Gives null for an unknown charset or bytes that do not fit it; the original bytes then
        // stay and are repaired as UTF-8 below. The length is passed both ways because the data
        // may hold NULs.
        gchar* converted = g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-8", name.c_str(), nullptr,
                                     &written, nullptr);
        if (converted) text.assign(converted, written);
        g_free(converted);
    }
    // Done after conversion, so a mark that was converted along with the text is dropped too. NULs
    // must also wait until then, since in UTF-16 they are halves of ordinary characters.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    // A NUL would end the parser's text early.
    if (text.find('\0') != std::string::npos) {
        std::string replaced;
        replaced.reserve(text.size());
        for (char c : text) {
            if (c) replaced += c;
            else replaced += "\xEF\xBF\xBD";
        }
        text = std::move(replaced);
    }
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

std::string WebContent::imagePage(std::string_view url) {
    const auto parsed = core::Url::parse(url);
    // An address that cannot be parsed becomes the title whole. Name and address are both escaped,
    // as a '&' in them would otherwise be read as markup.
    const std::string name = parsed ? parsed->lastPathComponent() : std::string(url);
    return "<html><head><title>" + core::escapeHtml(name) + "</title></head><body style=\"margin:0\"><img style=\"display:block\" src=\"" +
           core::escapeHtml(url) + "\"></body></html>";
}

std::string WebContent::textPage(std::string_view text) {
    // pre-wrap keeps the text's spacing but lets long lines wrap to the view. Escaping makes tags
    // in the text show as text.
    return "<html><body><pre style=\"word-wrap: break-word; white-space: pre-wrap\">" + core::escapeHtml(text) +
           "</pre></body></html>";
}

}  // namespace web::detail
