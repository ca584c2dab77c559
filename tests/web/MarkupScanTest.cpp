#include "platform/web/detail/MarkupScan.h"

#include <gtest/gtest.h>

#include <string>

using web::detail::MarkupScan;

namespace {

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Each row's figures are what the HTML parser's tree holds (counted on it once), give or take the
// parser's <tbody>s: a scan far above them refuses normal pages, one below lets hostile ones through.
TEST(MarkupScan, FollowsWhatTheParserClosesAndReopensByItself) {
    struct Case {
        const char* name;
        std::string html;
        int depth;
        long nodes;
    };
    std::string distinctFormatting;
    for (int i = 0; i < 300; ++i) distinctFormatting += "<p><b id=" + std::to_string(i) + ">x";
    const Case cases[] = {
        // Sloppy but normal: items, paragraphs and cells left open, formatting left open in each.
        {"open items", "<ul>" + repeated("<li>item <a href=x>link</a>", 2000) + "</ul>", 5, 10004},
        {"open paragraphs", repeated("<p><b>x", 2000), 7, 11997},
        {"open cells", "<table>" + repeated("<tr><td><b>x</td></tr>", 2000) + "</table>", 7, 8005},
        {"links in links", repeated("<a href=x>x", 2000), 3, 4003},
        {"misnested", repeated("<p><i>a<b>b</i>c</b>", 1000), 5, 7003},
        {"self-closed in svg", "<svg>" + repeated("<path d='M0'/>", 2000) + "</svg>", 4, 2004},
        // Hostile: formatting reopened in every paragraph, and "/>" that opens a div all the same.
        {"reopened formatting", distinctFormatting, 303, 45753},
        {"self-closed divs", repeated("<div/>", 500), 502, 503},
        {"nested lists", repeated("<ul><li>", 400), 802, 803},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkupScan::Figures figures = MarkupScan::scan(c.html, {100000, 100000, 10000000});
        EXPECT_GE(figures.depth, c.depth - 1);
        EXPECT_LE(figures.depth, c.depth + 2);
        EXPECT_GE(figures.nodes, c.nodes * 9 / 10);
        EXPECT_LE(figures.nodes, c.nodes * 11 / 10);
    }
}

TEST(MarkupScan, StopsOnceAFigurePassesItsLimit) {
    const std::string html = repeated("<div>", 1000000);
    const MarkupScan::Figures figures = MarkupScan::scan(html, {100, 10, 1000000});
    EXPECT_EQ(figures.depth, 101);
    EXPECT_EQ(MarkupScan::scan(repeated("<table><tr><td>", 20), {1000, 10, 1000000}).tables, 11);
}

}  // namespace
