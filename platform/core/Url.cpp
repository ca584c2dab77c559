/*
 * Splits address text into components, puts them back together, resolves references and handles
 * path text and percent escapes. UrlParser does the parsing for both absolute addresses and
 * references, cutting off the fragment, scheme, query and authority in turn until the path is
 * left. Components stay encoded inside a Url; decoding happens on the way out, in the accessors
 * that promise it. The static path helpers work on plain text without decoding, and the member
 * versions reuse them on the stored path.
 */
#include "platform/core/Url.h"

#include "platform/core/detail/ContentDisposition.h"

#include <algorithm>
#include <cctype>

namespace core {

namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    // Call it only after isHex(). Setting bit 0x20 turns an upper-case letter into its lower-case
    // form, so "B" and "b" both give 11.
    return (c | 0x20) - 'a' + 10;
}

std::string lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which it does not accept.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Every character is one an address may hold and every "%" starts an escape. Brackets are checked
// where they may stand (the host).
bool wellFormed(std::string_view text, bool bracketsAllowed) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie within the text: "%4" has size 2, so i + 2 reaches the end and
            // it is refused before text[i + 2] is read.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (c == '[' || c == ']') {
            if (!bracketsAllowed) return false;
        } else if (!isUnreserved(c) && !isSubDelim(c) && std::string_view(":/?#@").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool validScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0])) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; });
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
    // Each round takes a piece off the front of the input and either drops it or moves it to the
    // output. "/a/b/../c" puts out "/a" and "/b", then "/../c" becomes "/c" and cuts "/b" off
    // again, giving "/a/c".
    std::string out;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // The slash after the dots is kept as the start of what follows. A closing "/.."
            // leaves "/", so "/a/b/.." ends as "/a/" with its trailing slash.
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const std::size_t slash = out.rfind('/');
            // With nothing left to take back the output just stays empty, so "/../a" gives "/a"
            // and cannot climb above the root.
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // The search starts at 1 so that a leading "/" stays with its segment; starting at 0
            // would find that slash, move nothing and loop forever.
            const std::size_t next = input.find('/', 1);
            const std::size_t length = next == std::string_view::npos ? input.size() : next;
            out.append(input.substr(0, length));
            input.remove_prefix(length);
        }
    }
    return out;
}

std::string_view trimmedTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// Of one path component (no "/" in it, or "/" itself).
std::string componentExtension(std::string_view component) {
    const std::size_t dot = component.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == component.size()) return {};
    return std::string(component.substr(dot + 1));
}

std::string percentEncode(std::string_view text, std::string_view alsoKept) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (isUnreserved(c) || alsoKept.find(c) != std::string_view::npos) {
            out.push_back(c);
        } else {
            // Through unsigned char the shift gives an index from 0 to 15; a negative char would
            // index outside the digits. Byte 0xC3 becomes "%C3".
            const auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(digits[byte >> 4]);
            out.push_back(digits[byte & 0xF]);
        }
    }
    return out;
}


}  // namespace

// Parses absolute addresses and relative references alike; a reference has no scheme.
struct UrlParser {
    static std::optional<Url> parse(std::string_view text, bool requireScheme) {
        Url url;
        std::string_view rest = text;
        // The fragment goes first because it may itself hold ":", "/" and "?", which would
        // otherwise be taken for delimiters of the earlier parts.
        const std::size_t hash = rest.find('#');
        if (hash != std::string_view::npos) {
            url.fragment_ = std::string(rest.substr(hash + 1));
            rest = rest.substr(0, hash);
        }
        // Brackets pass here because it is not yet known where the host lies. parseAuthority()
        // refuses them outside an address literal, and the checks at the end refuse them in the
        // path and the query.
        if (!wellFormed(rest, true) || (url.fragment_ && !wellFormed(*url.fragment_, false))) return std::nullopt;

        const std::size_t colon = rest.find(':');
        const std::size_t firstDelimiter = rest.find_first_of("/?");
        // A missing delimiter is npos, larger than any index, so the colon in "mailto:x" counts.
        // In "a/b:c" the slash comes first and the colon belongs to the path.
        if (colon != std::string_view::npos && colon < firstDelimiter) {
            // A colon in the first segment: a scheme, or nothing valid (a relative path would need "./").
            if (!validScheme(rest.substr(0, colon))) return std::nullopt;
            url.scheme_ = std::string(rest.substr(0, colon));
            rest.remove_prefix(colon + 1);
        } else if (requireScheme) {
            return std::nullopt;
        }

        // Cut off before the authority is looked for, so that a "/" or "@" in the query cannot
        // shift where the host ends: "//h?x=/y" has host "h" and an empty path.
        const std::size_t question = rest.find('?');
        if (question != std::string_view::npos) {
            url.query_ = std::string(rest.substr(question + 1));
            rest = rest.substr(0, question);
        }
        if (rest.starts_with("//")) {
            rest.remove_prefix(2);
            const std::size_t slash = rest.find('/');
            if (!parseAuthority(url, rest.substr(0, slash))) return std::nullopt;
            // After an authority the path is either empty or starts with "/", since the host runs
            // up to the first slash.
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        }
        url.path_ = std::string(rest);
        if (url.path_.find_first_of("[]") != std::string::npos) return std::nullopt;
        if (url.query_ && url.query_->find_first_of("[]") != std::string::npos) return std::nullopt;
        return url;
    }

    static bool parseAuthority(Url& url, std::string_view authority) {
        url.hasAuthority_ = true;
        // The last "@" ends the user part, and an earlier one then makes it invalid, so "a@b@h" is
        // refused rather than split at a guess.
        const std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            std::string_view userinfo = authority.substr(0, at);
            if (userinfo.find_first_of("@[]") != std::string_view::npos) return false;
            // Only the first colon separates, so "u:p:q@h" has the password "p:q". An empty
            // password, as in "u:@h", is kept distinct from none.
            const std::size_t colon = userinfo.find(':');
            url.user_ = std::string(userinfo.substr(0, colon));
            if (colon != std::string_view::npos) url.password_ = std::string(userinfo.substr(colon + 1));
            authority.remove_prefix(at + 1);
        }
        std::string_view portText;
        if (authority.starts_with('[')) {
            const std::size_t close = authority.find(']');
            if (close == std::string_view::npos) return false;
            const std::string_view literal = authority.substr(1, close - 1);
            // Checks the characters and asks for at least one colon, not the full IPv6 grammar.
            // "[::1]:80" gives the literal "::1" and leaves ":80" for the port.
            if (literal.find(':') == std::string_view::npos ||
                !std::all_of(literal.begin(), literal.end(), [](char c) { return isHex(c) || c == ':' || c == '.'; }))
                return false;
            url.host_ = std::string(literal);
            std::string_view after = authority.substr(close + 1);
            if (!after.empty() && !after.starts_with(':')) return false;
            if (!after.empty()) portText = after.substr(1);
        } else {
            const std::size_t colon = authority.rfind(':');
            url.host_ = std::string(authority.substr(0, colon));
            if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
            // An address literal must be bracketed: "h:1:2" splits at its last colon, leaves "h:1"
            // as the host and fails here.
            if (url.host_.find_first_of(":[]") != std::string::npos) return false;
        }
        if (!portText.empty()) {
            // Five digits at most keep stoi far from overflow; values from 65536 to 99999 are
            // refused by the range check after it. The digit test also rules out signs.
            if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), isDigit)) return false;
            const int port = std::stoi(std::string(portText));
            if (port > 65535) return false;
            url.port_ = port;
        }
        return true;
    }

    // The fields move as one set, so a user or port of one address is never combined with the host
    // of another.
    static void takeAuthority(Url& to, const Url& from) {
        to.hasAuthority_ = from.hasAuthority_;
        to.user_ = from.user_;
        to.password_ = from.password_;
        to.host_ = from.host_;
        to.port_ = from.port_;
    }

    // RFC 3986 section 5.2.2, strict (a reference with a scheme is taken as it is).
    static Url resolve(const Url& base, const Url& ref) {
        // Starting from the reference means its query and fragment are already in place. The
        // fragment is never taken from the base.
        Url target = ref;
        if (!ref.scheme_.empty()) {
            target.path_ = removeDotSegments(ref.path_);
            return target;
        }
        target.scheme_ = base.scheme_;
        if (ref.hasAuthority_) {
            target.path_ = removeDotSegments(ref.path_);
            return target;
        }
        takeAuthority(target, base);
        if (ref.path_.empty()) {
            target.path_ = base.path_;
            // The base's query survives only when the reference has neither path nor query: "#f"
            // keeps it, "?x" replaces it.
            if (!ref.query_) target.query_ = base.query_;
        } else if (ref.path_.starts_with('/')) {
            target.path_ = removeDotSegments(ref.path_);
        } else {
            std::string merged;
            if (base.hasAuthority_ && base.path_.empty()) {
                merged = "/" + ref.path_;
            } else {
                // The reference replaces what follows the base's last slash: "../g" against
                // "/b/c/d" merges to "/b/c/../g" and ends as "/b/g".
                const std::size_t slash = base.path_.rfind('/');
                merged = (slash == std::string::npos ? std::string() : base.path_.substr(0, slash + 1)) + ref.path_;
            }
            target.path_ = removeDotSegments(merged);
        }
        return target;
    }
};

std::optional<Url> Url::parse(std::string_view text) { return UrlParser::parse(text, true); }

Url Url::fileUrl(std::string_view absolutePath) {
    Url url;
    url.scheme_ = "file";
    url.hasAuthority_ = true;
    std::string path;
    // Encodes segment by segment and copies the slashes between them, because the encoder would
    // turn "/" into "%2F". "/a b/c" gives "/a%20b/c". The bound is <= so that an empty last
    // segment ends the loop normally, and start then passes the size.
    for (std::size_t start = 0; start <= absolutePath.size();) {
        std::size_t slash = absolutePath.find('/', start);
        if (slash == std::string_view::npos) slash = absolutePath.size();
        if (start > 0 || slash > 0) path += percentEncodePathSegment(absolutePath.substr(start, slash - start));
        if (slash < absolutePath.size()) path += '/';
        start = slash + 1;
    }
    if (!path.starts_with('/')) path.insert(path.begin(), '/');
    url.path_ = path;
    return url;
}

std::string Url::toString() const {
    std::string text = scheme_.empty() ? std::string() : scheme_ + ":";
    if (hasAuthority_) {
        text += "//";
        if (user_) {
            text += *user_;
            if (password_) text += ":" + *password_;
            text += "@";
        }
        // A colon in the host can only come from an IPv6 literal, as parsing refuses it in other
        // hosts, so it tells when to restore the brackets.
        text += host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
        if (port_) text += ":" + std::to_string(*port_);
    }
    text += path_;
    if (query_) text += "?" + *query_;
    if (fragment_) text += "#" + *fragment_;
    return text;
}

// The scheme is stored as written, so "FILE:" has to match too.
bool Url::isFileUrl() const { return lower(scheme_) == "file"; }

std::string Url::filePath() const { return percentDecode(path_); }

std::optional<Url> Url::resolve(std::string_view reference) const {
    // A reference needs no scheme here. Even an empty one is valid and yields this address without
    // its fragment.
    std::optional<Url> ref = UrlParser::parse(reference, false);
    if (!ref) return std::nullopt;
    return UrlParser::resolve(*this, *ref);
}

std::string Url::lastPathComponent() const {
    // Split first, then decode: an encoded "/" stays inside its component.
    const std::string component = lastPathComponent(path_);
    return component == "/" ? component : percentDecode(component);
}

std::string Url::pathExtension() const {
    const std::string component = lastPathComponent();
    return component == "/" ? std::string() : componentExtension(component);
}

std::string Url::percentEncodeQueryValue(std::string_view text) { return percentEncode(text, {}); }

std::string Url::percentEncodePathSegment(std::string_view text) { return percentEncode(text, "!$&'()*+,;=:@"); }

std::string Url::percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // One pass only, and decoded output is not looked at again: "%2541" becomes "%41", not
        // "A". A lone "%", as in "100%", is copied.
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string Url::lastPathComponent(std::string_view path) {
    path = trimmedTrailingSlashes(path);
    if (path == "/") return "/";
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Url::pathExtension(std::string_view path) {
    const std::string component = lastPathComponent(path);
    return component == "/" ? std::string() : componentExtension(component);
}

std::string Url::deletingPathExtension(std::string_view path) {
    path = trimmedTrailingSlashes(path);
    const std::string extension = pathExtension(path);
    // The extra 1 is the dot. The trailing slashes must be gone by now, or the suffix would not
    // line up with the extension.
    if (!extension.empty()) path.remove_suffix(extension.size() + 1);
    return std::string(path);
}

std::string Url::deletingLastPathComponent(std::string_view path) {
    path = trimmedTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (path == "/") return "/";
    std::string_view parent = path.substr(0, slash);
    while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
    return parent.empty() ? "/" : std::string(parent);
}

std::string Url::appendingPathComponent(std::string_view path, std::string_view component) {
    while (component.starts_with('/')) component.remove_prefix(1);
    if (path.empty()) return std::string(component);
    std::string out(path);
    // An empty component still gets the slash: ("/tmp", "") gives "/tmp/".
    if (out.back() != '/') out += '/';
    return out + std::string(component);
}

std::string Url::suggestedFilename(std::string_view contentDisposition, const Url& finalAddress) {
    std::string name = detail::ContentDisposition::filename(contentDisposition).value_or("");
    if (name.empty()) {
        name = finalAddress.lastPathComponent();
        if (name == "/") name.clear();
    }
    // The name becomes a file in a folder of the caller's: it must not name anything outside it.
    std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; }, '_');
    // Tested last, on the decoded and replaced name: the address's component may arrive as
    // "%2E%2E" and only be ".." by now.
    if (name.empty() || name == "." || name == "..") return "unknown";
    return name;
}

}  // namespace core
