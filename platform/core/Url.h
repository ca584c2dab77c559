#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

// An absolute address (RFC 3986): scheme ":" ["//" [user [":" password] "@"] host [":" port]] path
// ["?" query] ["#" fragment]. Components are kept as written, percent escapes included, so toString()
// gives back the parsed text; only the host of an IPv6 literal is kept without its brackets.
class Url {
public:
    // No value for text that is not an absolute address: no scheme, a bad port, a malformed percent
    // escape, or a character that may not appear in an address (space, control, non-ASCII, "<>\"{}|\\^`").
    static std::optional<Url> parse(std::string_view text);
    // "file://" followed by the absolute path, its segments percent-encoded.
    static Url fileUrl(std::string_view absolutePath);

    std::string toString() const;

    const std::string& scheme() const { return scheme_; }
    bool hasAuthority() const { return hasAuthority_; }
    const std::optional<std::string>& user() const { return user_; }
    const std::optional<std::string>& password() const { return password_; }
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    bool isFileUrl() const;
    // The path, percent-decoded.
    std::string filePath() const;

    // The reference resolved against this address (RFC 3986 section 5.2, dot segments removed); no
    // value when the reference itself is malformed.
    std::optional<Url> resolve(std::string_view reference) const;

    // Of the path as the path helpers below, the component then percent-decoded ("/a%2Fb" -> "a/b").
    std::string lastPathComponent() const;
    std::string pathExtension() const;

    // --- percent-encoding
    // Keeps the unreserved characters (A-Z a-z 0-9 - . _ ~); every other byte of the UTF-8 text
    // becomes %XX with upper-case hex digits. For a query value such as a search text.
    static std::string percentEncodeQueryValue(std::string_view text);
    // Like percentEncodeQueryValue, also keeping the characters a path segment may hold
    // ("!$&'()*+,;=:@"); "/" is encoded.
    static std::string percentEncodePathSegment(std::string_view text);
    // Decodes %XX escapes; a malformed escape is left as it is. "+" stays "+".
    static std::string percentDecode(std::string_view text);

    // --- path text, as the platform treats it
    // Trailing "/" are ignored: "/tmp/" -> "tmp", "/" -> "/", "" -> "".
    static std::string lastPathComponent(std::string_view path);
    // What follows the last "." of the last component; empty when there is none, when the component
    // ends with "." or when its only "." is its first character (".profile"). "/a.b/" -> "b".
    static std::string pathExtension(std::string_view path);
    // "/tmp/a.tiff" -> "/tmp/a", "a.b/" -> "a", ".profile" -> ".profile", "/" -> "/".
    static std::string deletingPathExtension(std::string_view path);
    // "/tmp/a" -> "/tmp", "/tmp/" -> "/", "/tmp" -> "/", "/" -> "/", "a" -> "".
    static std::string deletingLastPathComponent(std::string_view path);
    // Joins with exactly one "/" between: ("/tmp", "a") and ("/tmp/", "a") -> "/tmp/a"; ("", "a") -> "a".
    static std::string appendingPathComponent(std::string_view path, std::string_view component);

    // The file name an HTTP answer suggests: Content-Disposition's filename* (RFC 5987, UTF-8 or
    // ISO-8859-1), else its filename, else the final address's last path component, else "unknown".
    // Always a single safe component: "/", "\\" and NUL become "_", and an empty name, "." or ".."
    // becomes "unknown".
    static std::string suggestedFilename(std::string_view contentDisposition, const Url& finalAddress);

    friend bool operator==(const Url&, const Url&) = default;

private:
    Url() = default;
    friend struct UrlParser;

    std::string scheme_;
    bool hasAuthority_ = false;
    std::optional<std::string> user_;
    std::optional<std::string> password_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace core
