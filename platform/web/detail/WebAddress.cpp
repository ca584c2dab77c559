/*
 * Turns address text as a page writes it into absolute address text, and answers questions about
 * such text. normalize and resolve both pass the written text through clean, which yields
 * percent-encoded ASCII, then let core::Url parse or resolve it, and lower the scheme last.
 * isScript and isLoadable decide by scheme, which looks no further than the first colon. No state
 * is kept between calls, and failure shows as an empty string or false.
 */
#include "platform/web/detail/WebAddress.h"

#include "platform/core/Url.h"

#include <cctype>

namespace web::detail {

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Where the authority of an absolute or network-path reference ends; 0 when it has none.
std::size_t authorityEnd(std::string_view text) {
    // A later "//", as in "a/b//c", belongs to the path and gives 0. For "//host/x" the result is
    // 6, the index of the slash after the host.
    std::size_t start = text.find("//");
    if (start == std::string_view::npos) return 0;
    const std::size_t colon = text.find(':');
    // "//" starts the reference, or follows "scheme:" directly.
    if (start != 0 && !(colon != std::string_view::npos && colon + 1 == start)) return 0;
    std::size_t end = text.find_first_of("/?#", start + 2);
    return end == std::string_view::npos ? text.size() : end;
}

// What browsers do with a written address before they parse it.
std::string clean(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    text = text.substr(first, text.find_last_not_of(space) - first + 1);

    // Measured on the trimmed text, not on out, because the loop compares it with i, an index into
    // that text.
    const std::size_t hostEnd = authorityEnd(text);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    bool fragment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t' || c == '\n' || c == '\r') continue;
        bool encode = c <= 0x20 || c >= 0x7f || std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos;
        // Brackets may stand bare only around a host in the authority; after it they are encoded.
        if ((c == '[' || c == ']') && i >= hostEnd) encode = true;
        // An escape already written stays as it is, so "%41" is not encoded twice, while the lone
        // sign in "50%" becomes "%25".
        if (c == '%' && !(i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]))) encode = true;
        if (c == '#') {
            // The first '#' opens the fragment and stays; later ones are data, so "a#b#c" becomes
            // "a#b%23c".
            encode = fragment;
            fragment = true;
        }
        if (encode) {
            out += '%';
            // High half first, then low: a space, 0x20, becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Schemes compare without case; the address text carries them in lower case, as browsers write them.
std::string lowerScheme(std::string text) {
    for (char& c : text) {
        if (c == ':') break;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

std::string WebAddress::normalize(std::string_view text) {
    auto url = core::Url::parse(clean(text));
    return url ? lowerScheme(url->toString()) : std::string();
}

std::string WebAddress::resolve(std::string_view base, std::string_view reference) {
    auto baseUrl = core::Url::parse(base);
    // Without a usable base, a reference that is absolute by itself still works.
    if (!baseUrl) return normalize(reference);
    auto target = baseUrl->resolve(clean(reference));
    if (!target) return {};
    return lowerScheme(target->toString());
}

std::string WebAddress::scheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string s;
    for (char c : url.substr(0, colon)) {
        // A character no scheme may hold means the colon belongs to something else, as in "a/b:c".
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

bool WebAddress::isScript(std::string_view reference) {
    const std::size_t first = reference.find_first_not_of(" \t\n\r\f");
    if (first == std::string_view::npos) return false;
    // Cleaning comes first because it drops tabs and line breaks inside the word, so a scheme
    // split by a line break is still recognised.
    return scheme(clean(reference.substr(first))) == "javascript";
}

bool WebAddress::isLoadable(std::string_view url, bool allowFiles) {
    const std::string s = scheme(url);
    return s == "http" || s == "https" || (allowFiles && s == "file");
}

std::string WebAddress::withoutFragment(std::string_view url) {
    // With no '#', find gives npos and substr keeps the whole text.
    return std::string(url.substr(0, url.find('#')));
}

std::string WebAddress::fragment(std::string_view url) {
    const std::size_t hash = url.find('#');
    if (hash == std::string_view::npos) return {};
    return core::Url::percentDecode(url.substr(hash + 1));
}

}  // namespace web::detail
