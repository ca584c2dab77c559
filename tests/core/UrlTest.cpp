/*
 * Checks the Url class against tables of inputs and expected results: splitting an address into
 * components, resolving relative references, percent coding, path handling, file addresses and the
 * file name suggested for a download. The loops attach the row's input to a failure, so a broken
 * row can be found without a debugger. Where a case needs a valid Url it goes through parsed(),
 * which records a failure and carries on if the text is refused. Components are compared as
 * written in the address, escapes included, while lastPathComponent() and filePath() are expected
 * decoded.
 */
#include "platform/core/Url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using core::Url;

namespace {

Url parsed(std::string_view text) {
    std::optional<Url> url = Url::parse(text);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a Url. The fallback below gives the caller something valid to go
    // on with.
    EXPECT_TRUE(url) << text;
    return url ? *url : Url::fileUrl("/");
}

}  // namespace

TEST(Url, ParsesAbsoluteAddressesIntoTheirComponents) {
    using S = std::optional<std::string>;
    struct Case {
        const char* text;
        const char* scheme;
        S user, password;
        const char* host;
        std::optional<int> port;
        const char* path;
        S query, fragment;
    };
    // The rows also fix what parsing leaves alone: the case of scheme and host, and escapes such
    // as %20. The brackets of an IPv6 host are not part of host(), yet they must come back in
    // toString().
    const Case cases[] = {
        {"http://example.com/a/b.mp4?x=1#top", "http", {}, {}, "example.com", {}, "/a/b.mp4", "x=1", "top"},
        {"https://user:pw@media.example:8080/p", "https", "user", "pw", "media.example", 8080, "/p", {}, {}},
        {"ftp://anon@h/", "ftp", "anon", {}, "h", {}, "/", {}, {}},
        {"http://[::1]:8080/", "http", {}, {}, "::1", 8080, "/", {}, {}},
        {"http://127.0.0.1/scripts/jsonNew.php?q=paged&search=a%20b&page=1&pageSize=35", "http", {}, {},
         "127.0.0.1", {}, "/scripts/jsonNew.php", "q=paged&search=a%20b&page=1&pageSize=35", {}},
        {"file:///tmp/a%20b", "file", {}, {}, "", {}, "/tmp/a%20b", {}, {}},
        {"about:blank", "about", {}, {}, "", {}, "blank", {}, {}},
        {"HTTP://Host.Example", "HTTP", {}, {}, "Host.Example", {}, "", {}, {}},
        {"http://h?", "http", {}, {}, "h", {}, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Url url = parsed(c.text);
        EXPECT_EQ(url.scheme(), c.scheme);
        EXPECT_EQ(url.user(), c.user);
        EXPECT_EQ(url.password(), c.password);
        EXPECT_EQ(url.host(), c.host);
        EXPECT_EQ(url.port(), c.port);
        EXPECT_EQ(url.path(), c.path);
        EXPECT_EQ(url.query(), c.query);
        EXPECT_EQ(url.fragment(), c.fragment);
        EXPECT_EQ(url.toString(), c.text);
    }
    EXPECT_FALSE(parsed("about:blank").hasAuthority());
    EXPECT_EQ(parsed("http://h:/x").port(), std::nullopt);  // an empty port is no port
}

TEST(Url, RefusesWhatIsNoAbsoluteAddress) {
    // Among the refused texts are relative references, a scheme starting with a digit, a port
    // above 65535, incomplete escapes, unbalanced brackets, a second @, and raw spaces, control
    // characters or non-ASCII bytes, which have to be percent-encoded first.
    for (const char* text : {"", "example.com/a", "/path/only", "1http://x", "://x", "http://h:99999/", "http://h:12a/",
                             "http://a b/", "http://h/a b", "http://h/%zz", "http://h/%4", "http://h/\xC3\xA9",
                             "http://h/<x>", "http://h/\"q\"", "http://[::1/", "http://[zz]/", "http://h/a[b]",
                             "http://u@v@h/", "http://h\x01/", "http://h/\\x"})
        EXPECT_EQ(Url::parse(text), std::nullopt) << text;
}

// RFC 3986 section 5.4, normal and abnormal examples.
TEST(Url, ResolvesReferencesAgainstABase) {
    // A relative path replaces what follows the last slash of the base path, here "d;p", so "g"
    // gives /b/c/g. The base query is kept only when the reference has neither a path nor a query
    // of its own.
    const Url base = parsed("http://a/b/c/d;p?q");
    // Surplus ".." segments stop at the root, as "../../../g" shows. Dot segments after ? or # are
    // plain text and stay. "http:g" has a scheme, so it counts as absolute even though the scheme
    // equals that of the base.
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"}, {"g", "http://a/b/c/g"}, {"./g", "http://a/b/c/g"}, {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"}, {"//g", "http://g"}, {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"}, {"g#s", "http://a/b/c/g#s"}, {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"}, {"g;x", "http://a/b/c/g;x"}, {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"}, {".", "http://a/b/c/"}, {"./", "http://a/b/c/"}, {"..", "http://a/b/"},
        {"../", "http://a/b/"}, {"../g", "http://a/b/g"}, {"../..", "http://a/"}, {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"}, {"../../../../g", "http://a/g"}, {"/./g", "http://a/g"},
        {"/../g", "http://a/g"}, {"g.", "http://a/b/c/g."}, {".g", "http://a/b/c/.g"}, {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"}, {"./../g", "http://a/b/g"}, {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"}, {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"}, {"g#s/../x", "http://a/b/c/g#s/../x"}, {"http:g", "http:g"},
    };
    for (const auto& [reference, expected] : cases) {
        std::optional<Url> resolved = base.resolve(reference);
        // Fatal, since the next line dereferences the result.
        ASSERT_TRUE(resolved) << reference;
        EXPECT_EQ(resolved->toString(), expected) << reference;
    }
    // The base has a host but an empty path, so the slash between "a" and "g" has to be supplied
    // by the merge.
    EXPECT_EQ(parsed("http://a").resolve("g")->toString(), "http://a/g");
    EXPECT_EQ(parsed("http://a/b/c").resolve("../../../img/x.png")->toString(), "http://a/img/x.png");
    EXPECT_EQ(base.resolve("a b"), std::nullopt);
    // The text before the first colon is a valid scheme, so this is refused for its broken escape
    // and not for the colons.
    EXPECT_EQ(base.resolve("a:b:c/%zz"), std::nullopt);
}

TEST(Url, PercentEncodesAndDecodes) {
    // Each pair is checked in both directions. A space becomes %20 and a literal plus %2B, so a
    // plus sign never stands for a space.
    const std::pair<const char*, const char*> query[] = {
        {"cats and dogs", "cats%20and%20dogs"}, {"a&b=c", "a%26b%3Dc"}, {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},
        {"~-._AZaz09", "~-._AZaz09"}, {"a+b/c?d#e%", "a%2Bb%2Fc%3Fd%23e%25"}, {"", ""},
    };
    for (const auto& [text, encoded] : query) {
        EXPECT_EQ(Url::percentEncodeQueryValue(text), encoded) << text;
        EXPECT_EQ(Url::percentDecode(encoded), text) << encoded;
    }
    // A path segment may keep & and :, unlike a query value, but its slash must be encoded or it
    // would split the segment in two.
    EXPECT_EQ(Url::percentEncodePathSegment("My Clip&Co:1/2.mp4"), "My%20Clip&Co:1%2F2.mp4");

    // Decoding has no failure result: a percent sign without two hex digits is copied as it
    // stands. In "%%41" the first sign is copied and %41 then becomes A, giving "%A".
    const std::pair<const char*, const char*> malformed[] = {
        {"%zz", "%zz"}, {"100%", "100%"}, {"%4", "%4"}, {"a+b", "a+b"}, {"%2f", "/"}, {"%%41", "%A"},
    };
    for (const auto& [text, decoded] : malformed) EXPECT_EQ(Url::percentDecode(text), decoded) << text;
}

TEST(Url, PathComponentsAndExtensions) {
    struct Case { const char* path; const char* last; const char* extension; const char* withoutExtension; const char* parent; };
    // Trailing slashes are ignored, a leading dot as in ".profile" starts no extension, and a
    // final dot as in "a." is kept. Only the last extension goes, so "x.mp4.mp4" becomes "x.mp4".
    // The parent of "/a//b" loses both slashes.
    const Case cases[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp/scratch", "/tmp"},
        {"/tmp/scratch", "scratch", "", "/tmp/scratch", "/tmp"},
        {"/tmp/", "tmp", "", "/tmp", "/"},
        {"/tmp", "tmp", "", "/tmp", "/"},
        {"scratch///", "scratch", "", "scratch", ""},
        {"/", "/", "", "/", "/"},
        {"", "", "", "", ""},
        {"a.b/", "a.b", "b", "a", ""},
        {".profile", ".profile", "", ".profile", ""},
        {"x.mp4.mp4", "x.mp4.mp4", "mp4", "x.mp4", ""},
        {"a.", "a.", "", "a.", ""},
        {"/home/Documents/clip.3GP", "clip.3GP", "3GP", "/home/Documents/clip", "/home/Documents"},
        {"/a//b", "b", "", "/a//b", "/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Url::lastPathComponent(c.path), c.last);
        EXPECT_EQ(Url::pathExtension(c.path), c.extension);
        EXPECT_EQ(Url::deletingPathExtension(c.path), c.withoutExtension);
        EXPECT_EQ(Url::deletingLastPathComponent(c.path), c.parent);
    }
    EXPECT_EQ(Url::appendingPathComponent("/tmp", "a.mp4"), "/tmp/a.mp4");
    EXPECT_EQ(Url::appendingPathComponent("/tmp/", "a.mp4"), "/tmp/a.mp4");
    EXPECT_EQ(Url::appendingPathComponent("/", "a.mp4"), "/a.mp4");
    EXPECT_EQ(Url::appendingPathComponent("", "a.mp4"), "a.mp4");

    // Query and fragment hold dots too, so this fails if the extension is taken from the whole
    // address and not from the path alone.
    const Url media = parsed("http://h/dir/My%20Clip.MP4?name=x.mov#t.avi");
    EXPECT_EQ(media.lastPathComponent(), "My Clip.MP4");
    EXPECT_EQ(media.pathExtension(), "MP4");
    EXPECT_EQ(parsed("http://h/").lastPathComponent(), "/");
    EXPECT_EQ(parsed("http://h").lastPathComponent(), "");
    EXPECT_EQ(parsed("http://h/a%2Fb.c").lastPathComponent(), "a/b.c");  // split before decoding
}

TEST(Url, FileUrls) {
    // The # in the name has to become %23; left as it is, it would start a fragment and filePath()
    // would lose "#1.mp4".
    const Url url = Url::fileUrl("/tmp/a b/\xC3\xA9#1.mp4");
    EXPECT_EQ(url.toString(), "file:///tmp/a%20b/%C3%A9%231.mp4");
    EXPECT_TRUE(url.isFileUrl());
    EXPECT_EQ(url.filePath(), "/tmp/a b/\xC3\xA9#1.mp4");
    EXPECT_EQ(Url::parse(url.toString()), url);
    EXPECT_FALSE(parsed("http://h/x").isFileUrl());
}

TEST(Url, SuggestedFilenameOfAnAnswer) {
    struct Case { const char* disposition; const char* address; const char* expected; };
    // The byte %E9 is é in ISO-8859-1 and comes out as the two UTF-8 bytes C3 A9; labelled UTF-8,
    // the same byte is invalid and the plain filename is used. An empty filename falls back to the
    // address, but ".." does not: it gives "unknown" although the address ends in "x". Names are
    // checked after decoding, so %2F becomes an underscore and %2E%2E is refused.
    const Case cases[] = {
        // filename* first, whatever the order, in UTF-8 or ISO-8859-1
        {"attachment; filename*=UTF-8''%C3%A9t%C3%A9.mp4; filename=\"ete.mp4\"", "http://h/x", "\xC3\xA9t\xC3\xA9.mp4"},
        {"attachment; filename=\"ete.mp4\"; filename*=utf-8'en'%C3%A9t%C3%A9.mp4", "http://h/x", "\xC3\xA9t\xC3\xA9.mp4"},
        {"attachment; filename*=ISO-8859-1''%E9t%E9.mp4", "http://h/x", "\xC3\xA9t\xC3\xA9.mp4"},
        // an unusable filename* gives way to filename
        {"attachment; filename*=UTF-8''%E9.mp4; filename=\"fallback.mp4\"", "http://h/x", "fallback.mp4"},
        {"attachment; filename*=KOI8-R''x.mp4; filename=plain.mp4", "http://h/x", "plain.mp4"},
        // filename quoted or not
        {"attachment; filename=\"a \\\"quoted\\\" name.mp4\"", "http://h/x", "a \"quoted\" name.mp4"},
        {"attachment; filename=clip.mp4", "http://h/x", "clip.mp4"},
        {"attachment;FILENAME = clip.mp4 ; size=3", "http://h/x", "clip.mp4"},
        {"inline; filename=\"semi;colon.mp4\"", "http://h/x", "semi;colon.mp4"},
        // else the final address
        {"", "http://h/media/My%20Clip.mp4?token=1", "My Clip.mp4"},
        {"attachment", "http://h/x.mp4", "x.mp4"},
        {"attachment; filename=\"\"", "http://h/x.mp4", "x.mp4"},
        {"", "http://h/", "unknown"},
        {"", "http://h", "unknown"},
        // never a path: separators replaced, "." and ".." refused
        {"attachment; filename=\"../../etc/passwd\"", "http://h/x", ".._.._etc_passwd"},
        {"attachment; filename=\"a/b\"", "http://h/x", "a_b"},
        {"attachment; filename=\"C:\\\\evil\\\\x.exe\"", "http://h/x", "C:_evil_x.exe"},
        {"attachment; filename=\"..\"", "http://h/x", "unknown"},
        {"attachment; filename=.", "http://h/x", "unknown"},
        {"attachment; filename*=UTF-8''..", "http://h/x", "unknown"},
        {"attachment; filename*=UTF-8''a%00b%2Fc", "http://h/x", "a_b_c"},
        {"", "http://h/dir/a%2Fb", "a_b"},
        {"", "http://h/dir/%2E%2E", "unknown"},
        {"", "http://h/dir/a%5C..", "a_.."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Url::suggestedFilename(c.disposition, parsed(c.address)), c.expected) << c.disposition << " " << c.address;
}
