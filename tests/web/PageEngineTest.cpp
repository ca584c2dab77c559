/*
 * Checks how HTML text becomes a laid-out page with clickable targets. Parsing yields an engine or
 * an error text, and the engine's layout yields a snapshot holding the page's size, base address,
 * link and form targets and refresh request. The image store given to the parser collects the
 * addresses of pictures the page wants, so they can be checked without fetching. Most tests go
 * through layOut(), which does both steps; the test of refused pages calls the parser itself,
 * because there a missing engine is the expected result.
 */
#include "platform/web/detail/PageEngine.h"
#include "platform/web/detail/PageSnapshot.h"
#include "platform/web/detail/WebImageStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

using web::detail::PageEngine;
using web::detail::PageSnapshot;
using Target = PageSnapshot::Target;

namespace {

// Engine and page stay null when parsing fails, so callers assert on the page before using it.
// Each instance makes its own image store, which keeps one test's picture requests out of
// another's.
struct Laid {
    std::shared_ptr<PageEngine> engine;
    std::shared_ptr<const PageSnapshot> page;
    std::shared_ptr<web::detail::WebImageStore> images = std::make_shared<web::detail::WebImageStore>();
};

// The default address has a folder, a query and a fragment, so that a test can tell which of them
// a resolved reference keeps.
Laid layOut(const std::string& html, const std::string& url = "http://site.test/dir/page.html?x=1#top", int width = 320) {
    Laid laid;
    std::string error;
    laid.engine = PageEngine::parse({html, url, false, laid.images, std::make_shared<std::atomic<bool>>(false), {}}, error);
    // A non-fatal check, because Google Test's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_TRUE(laid.engine) << error;
    if (laid.engine) laid.page = laid.engine->layout(width, 480);
    return laid;
}

// Keeps the order of the snapshot's targets. Callers compare the result with lists written in
// document order.
std::vector<std::string> urlsOf(const PageSnapshot& page, Target::Kind kind) {
    std::vector<std::string> urls;
    for (const Target& t : page.targets)
        if (t.kind == kind) urls.push_back(t.url);
    return urls;
}

TEST(PageEngine, LinksResolveAgainstThePageAsBrowsersDo) {
    struct Case {
        const char* href;
        const char* url;
    };
    // An empty reference keeps the page's query but drops its fragment, while "?q=2" replaces the
    // query. Dot segments are folded: ./a/./b/../c.html under /dir/ becomes /dir/a/c.html. Unsafe
    // characters are percent-encoded, a lone % included, and the scheme is lowered but not the
    // host or path. An address that can't be parsed gives an empty string.
    const Case cases[] = {
        {"other.html", "http://site.test/dir/other.html"},
        {"../up.html", "http://site.test/up.html"},
        {"./a/./b/../c.html", "http://site.test/dir/a/c.html"},
        {"/abs.html", "http://site.test/abs.html"},
        {"?q=2", "http://site.test/dir/page.html?q=2"},
        {"", "http://site.test/dir/page.html?x=1"},
        {"#part", "http://site.test/dir/page.html?x=1#part"},
        {"//cdn.test/lib.html", "http://cdn.test/lib.html"},
        {"  spaced name.html\n", "http://site.test/dir/spaced%20name.html"},
        {"caf\xC3\xA9.html", "http://site.test/dir/caf%C3%A9.html"},
        {"100%.html", "http://site.test/dir/100%25.html"},
        {"HTTPS://Other.test/x.MP4", "https://Other.test/x.MP4"},
        {"http://[bad", ""},
    };
    std::string html = "<html><body>";
    for (const Case& c : cases) html += std::string("<p><a href=\"") + c.href + "\">link</a></p>";
    html += "<p><a href=\"javascript:void(0)\">no script</a></p><p><a>no address</a></p></body></html>";
    Laid laid = layOut(html);
    ASSERT_TRUE(laid.page);
    const auto urls = urlsOf(*laid.page, Target::Kind::Link);
    // Fatal, since the loop below pairs targets with rows by index. The unparsable address still
    // counts as a target, with an empty URL, so it doesn't shift the rows.
    ASSERT_EQ(urls.size(), std::size(cases));  // neither the script link nor the bare anchor is a target
    for (std::size_t i = 0; i < urls.size(); ++i) EXPECT_EQ(urls[i], cases[i].url) << "href \"" << cases[i].href << "\"";
}

// The base is itself relative and resolves against the page's address. From then on references
// start from it, so the empty link leads to /base/sub/ and no longer to the page.
TEST(PageEngine, TheFirstBaseElementDecidesWhatReferencesResolveAgainst) {
    Laid laid = layOut("<html><head><base href=\"/base/sub/\"><base href=\"http://ignored.test/\"></head><body>"
                       "<a href=\"a.html\">a</a> <a href=\"\">self</a> <a href=\"../b.html\">b</a>"
                       "<img src=\"pic.png\"></body></html>");
    ASSERT_TRUE(laid.page);
    EXPECT_EQ(laid.page->baseUrl, "http://site.test/base/sub/");
    EXPECT_EQ(urlsOf(*laid.page, Target::Kind::Link),
              (std::vector<std::string>{"http://site.test/base/sub/a.html", "http://site.test/base/sub/",
                                        "http://site.test/base/b.html"}));
    // The comparison covers the whole list, so the picture must have been asked for exactly once,
    // at its resolved address.
    EXPECT_EQ(laid.images->takeRequests(), (std::vector<std::string>{"http://site.test/base/sub/pic.png"}));
}

TEST(PageEngine, AnInlineLinkIsFoundWhereItsTextIs) {
    Laid laid = layOut("<html><body style=\"margin:0; font-size:16px\">Some words before "
                       "<a href=\"x.html\">the link</a> and after.</body></html>");
    ASSERT_TRUE(laid.page);
    ASSERT_EQ(laid.page->targets.size(), 1u);
    const auto& rects = laid.page->targets[0].rects;
    ASSERT_FALSE(rects.empty());
    // A link can have several rectangles. Starting from opposite extremes, the loop finds the left
    // and right edges of them all together.
    float left = 1e9f, right = 0;
    for (const auto& r : rects) {
        left = std::min(left, r.minX());
        right = std::max(right, r.maxX());
        EXPECT_LT(r.maxY(), 30);  // on the first line
    }
    // Loose bounds, as glyph widths vary with the font. A target covering the whole line would
    // start near 0 and fail here.
    EXPECT_GT(left, 60);   // after "Some words before "
    EXPECT_LT(right, 250);  // before " and after."
}

TEST(PageEngine, FormsAndRefreshTagsBecomeNavigations) {
    Laid laid = layOut("<html><head><meta http-equiv=\"Refresh\" content=\"3; URL='next.html'\"></head><body>"
                       "<form action=\"/search#results\"><input type=\"hidden\" name=\"q\" value=\"caf\xC3\xA9 & co\">"
                       "<input type=\"checkbox\" name=\"hd\" checked><input type=\"checkbox\" name=\"off\">"
                       "<select name=\"sort\"><option value=\"new\">New</option><option selected>Old</option></select>"
                       "<input type=\"submit\" name=\"go\" value=\"Find\"></form>"
                       "<form method=\"post\" action=\"/post\"><input type=\"submit\"></form></body></html>");
    ASSERT_TRUE(laid.page);
    // Fields follow document order. Spaces become + and & becomes %26, a ticked box without a
    // value sends "on", the unticked one is left out, an option without a value sends its text,
    // and the button adds its own name last. The action's fragment is dropped. The post form
    // contributes no target, or the list would be longer.
    EXPECT_EQ(urlsOf(*laid.page, Target::Kind::Submit),
              (std::vector<std::string>{"http://site.test/search?q=caf%C3%A9+%26+co&hd=on&sort=Old&go=Find"}));
    ASSERT_TRUE(laid.page->refresh);
    EXPECT_EQ(laid.page->refresh->delay, 3);
    // The refresh address is recognised despite its capital URL and is taken out of its quotes
    // before it is resolved.
    EXPECT_EQ(laid.page->refresh->url, "http://site.test/dir/next.html");
}

TEST(PageEngine, MalformedAndHostileInputLaysOutWithoutHarm) {
    std::string binary;
    // 37 has no factor in common with 256, so the sequence runs through all 256 byte values before
    // repeating, 16 times in 4096 bytes. Zero bytes and invalid UTF-8 are among them.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) % 256);
    std::string longWord(200000, 'w');
    std::string unclosed;
    for (int i = 0; i < 200; ++i) unclosed += "<b><i><div><p>";
    // The page is laid out below under the name page.html, so its first import refers to the page
    // itself and must not recurse without end.
    std::string importsItself = "<style>@import url(page.html); @import 'x.css';</style>";
    const std::string cases[] = {
        "", "<", "<html><body><div><p>unclosed <b>bold <i>both</div></span></table>", binary, longWord, unclosed,
        "<table><td colspan=100000 rowspan=100000>x</table>", "<img src=x width=99999999 height=-5>",
        "<div style=\"width:100000000px; height:100000000px; margin:-99999px\">big</div>",
        "<ol start=-5><li>a<li>b</ol>", importsItself,
    };
    for (const std::string& html : cases) {
        // Names the failing input by its first 40 characters, as some of the inputs are far too
        // long to print.
        SCOPED_TRACE(html.substr(0, 40));
        Laid laid = layOut(html, "file:///nonexistent/page.html");
        ASSERT_TRUE(laid.page);
        EXPECT_GE(laid.page->size.width, 320);
        // A box 100000000 pixels high must be cut off at the display list's limit, whereas the
        // width is checked just for filling the 320-point view.
        EXPECT_LE(laid.page->size.height, web::detail::DisplayList::kMaxHeight);
    }
}

TEST(PageEngine, APageNestedBeyondTheLimitsIsRefused) {
    // Opens the tags without closing them, so each repetition goes one level deeper, and ends with
    // text so that the innermost element has content.
    auto nested = [](const char* open, int times) {
        std::string html;
        for (int i = 0; i < times; ++i) html += open;
        return html + "x";
    };
    const std::string cases[] = {nested("<span>", PageEngine::kMaxNestingDepth + 10),
                                 nested("<table><tr><td>", PageEngine::kMaxTableNesting + 1)};
    for (const std::string& html : cases) {
        std::string error;
        auto engine = PageEngine::parse({html, "http://site.test/", false, std::make_shared<web::detail::WebImageStore>(),
                                         std::make_shared<std::atomic<bool>>(false), {}},
                                        error);
        EXPECT_FALSE(engine);
        // Ties the refusal to its cause; otherwise any unrelated parse failure would pass as well.
        EXPECT_NE(error.find("deep"), std::string::npos);
    }
    // The limit is inclusive: exactly kMaxTableNesting tables are laid out, and one more is
    // refused above.
    EXPECT_TRUE(layOut(nested("<table><tr><td>", PageEngine::kMaxTableNesting)).page);
}

}  // namespace
