#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <string>
#include <vector>

using ui::Font;
using ui::LineBreakMode;
using ui::Size;

namespace {

const Size unbounded{Font::unbounded, Font::unbounded};

// Titles of the kind the catalogue sends, short to long, with a word longer than a narrow line.
const std::vector<std::string> titles = {
    "Cat",
    "Sunset over the harbour",
    "How to fold a paper crane in under two minutes",
    "Live: the complete final of the regional championship, with commentary and interviews afterwards",
    "Supercalifragilisticexpialidocious moments",
    "Line one\nLine two after a break",
    "Ünïcödé títlé wïth áccents and — dashes",
};

// The number of lines in a measured height.
int linesIn(float height, const Font& font) {
    int n = 0;
    while (std::ceil((n + 1) * font.lineHeight() - 1e-3f) <= height + 1e-3f) ++n;
    return n;
}

}  // namespace

TEST(Font, PlatformNamesResolveToLiberationSans) {
    struct Case { Font font; bool bold; };
    const Case cases[] = {
        {Font::named("HelveticaNeue", 14), false},
        {Font::named("Helvetica Neue", 14), false},
        {Font::named("HelveticaNeue-Bold", 12), true},
        {Font::named("Frobnicate Mono Display", 10), false},  // unknown families never fall to monospace
        {Font::systemFont(13.5f), false},
        {Font::boldSystemFont(14), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.font.resolvedFamily(), "Liberation Sans") << c.font.name();
        EXPECT_EQ(c.font.isBold(), c.bold) << c.font.name();
    }
}

TEST(Font, MetricsAreInPointsAndLinearInTheSize) {
    Font ten = Font::named("HelveticaNeue", 10);
    // One point is one unit whatever the resolution Pango assumes (96 dpi would make this 14.9).
    EXPECT_GT(ten.lineHeight(), 10.5f);
    EXPECT_LT(ten.lineHeight(), 12.0f);
    EXPECT_FLOAT_EQ(ten.lineHeight(), ten.ascender() + ten.descender());
    EXPECT_NEAR(Font::named("HelveticaNeue", 20).lineHeight(), 2 * ten.lineHeight(), 0.01f);
    EXPECT_EQ(ten, Font::named("HelveticaNeue", 10));
    EXPECT_EQ(ten.withSize(26).pointSize(), 26);
}

TEST(FontMeasure, SizesAreWholePointsOfWholeLines) {
    Font font = Font::named("HelveticaNeue", 10);
    float line = font.lineHeight();
    EXPECT_EQ(font.measure("", {140, Font::unbounded}, LineBreakMode::WordWrap), (Size{0, 0}));

    Size one = font.measure("Sunset");
    EXPECT_EQ(one.height, std::ceil(line));
    EXPECT_GT(one.width, 20);
    EXPECT_EQ(one.width, std::ceil(one.width));
    EXPECT_EQ(font.measure("a\nb").height, std::ceil(2 * line));
    // The platform's callers pass 2^31 or FLT_MAX for "no limit".
    EXPECT_EQ(font.measure(titles[3], {140, 2147483648.0f}, LineBreakMode::WordWrap),
              font.measure(titles[3], {140, Font::unbounded}, LineBreakMode::WordWrap));
}

TEST(FontMeasure, NarrowerWidthsWrapIntoMoreLines) {
    Font font = Font::named("HelveticaNeue", 10);
    const std::string& text = titles[3];
    int previous = 0;
    for (float width : {400.0f, 140.0f, 80.0f, 40.0f}) {
        Size s = font.measure(text, {width, Font::unbounded}, LineBreakMode::WordWrap);
        int lines = linesIn(s.height, font);
        EXPECT_LE(s.width, width);
        EXPECT_GT(lines, previous) << width;
        previous = lines;
    }
    // A word wider than the line breaks inside itself rather than running past the edge.
    Size longWord = font.measure(titles[4], {60, Font::unbounded}, LineBreakMode::WordWrap);
    EXPECT_LE(longWord.width, 60);
    EXPECT_GE(linesIn(longWord.height, font), 3);
    // Character wrap fills each line, so it never needs more lines than word wrap.
    Size chars = font.measure(text, {80, Font::unbounded}, LineBreakMode::CharacterWrap);
    Size words = font.measure(text, {80, Font::unbounded}, LineBreakMode::WordWrap);
    EXPECT_LE(chars.height, words.height);
}

TEST(FontMeasure, LimitsByHeightAndLineCountInEveryMode) {
    Font font = Font::named("HelveticaNeue", 10);
    const std::string& text = titles[3];  // seven lines at 80 points
    float line = font.lineHeight();
    struct Case { LineBreakMode mode; Size box; int numberOfLines; int lines; bool fullWidth; };
    const Case cases[] = {
        {LineBreakMode::WordWrap, {80, 30}, 0, 2, false},
        {LineBreakMode::WordWrap, {80, 5}, 0, 1, false},  // less than a line still shows one
        {LineBreakMode::WordWrap, {80, Font::unbounded}, 3, 3, false},
        {LineBreakMode::CharacterWrap, {80, 2 * line}, 0, 2, false},
        {LineBreakMode::Clip, {80, 30}, 0, 2, false},
        {LineBreakMode::Clip, {80, Font::unbounded}, 1, 1, true},  // one unwrapped line, cut at the edge
        {LineBreakMode::TailTruncation, {80, 30}, 0, 2, false},
        {LineBreakMode::TailTruncation, {80, Font::unbounded}, 1, 1, false},
        {LineBreakMode::HeadTruncation, {80, Font::unbounded}, 1, 1, false},
        {LineBreakMode::MiddleTruncation, {80, 3 * line}, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(int(c.mode)) + ", lines " + std::to_string(c.numberOfLines));
        Size s = font.measure(text, c.box, c.mode, c.numberOfLines);
        EXPECT_EQ(s.height, std::ceil(c.lines * line));
        EXPECT_LE(s.width, 80);
        if (c.fullWidth) {
            EXPECT_EQ(s.width, 80);
        }
    }
    // Without a limit the truncation modes wrap like word wrap.
    // A text cut off where a paragraph ends still shows that it goes on.
    ui::GraphicsContext gc({200, 40}, 1);
    ui::TextStyle style{font, ui::Color::blackColor(), ui::TextAlignment::Left, LineBreakMode::TailTruncation, 1,
                        ui::VerticalAlignment::Top};
    Size first = font.measure("Line one");
    EXPECT_EQ(gc.drawText("Line one\nLine two", {0, 0, 200, 40}, style), 1);
    EXPECT_GT(font.measure("Line one\nLine two", {200, Font::unbounded}, LineBreakMode::TailTruncation, 1).width,
              first.width);
    EXPECT_EQ(font.measure("Line one\n\n", {200, Font::unbounded}, LineBreakMode::TailTruncation, 1), first);
    EXPECT_EQ(font.measure("Line one\nLine two", {200, Font::unbounded}, LineBreakMode::Clip, 1), first);
    EXPECT_EQ(font.measure("Line one\nLine two", {200, Font::unbounded}, LineBreakMode::WordWrap, 1), first);

    EXPECT_EQ(font.measure(text, {80, Font::unbounded}, LineBreakMode::TailTruncation),
              font.measure(text, {80, Font::unbounded}, LineBreakMode::WordWrap));
}

TEST(FontMeasure, IsTheSameOnABackgroundThread) {
    Font font = Font::named("HelveticaNeue", 10);
    std::vector<Size> here;
    for (const auto& t : titles) here.push_back(font.measure(t, {140, Font::unbounded}, LineBreakMode::WordWrap));
    auto there = std::async(std::launch::async, [&] {
        std::vector<Size> sizes;
        Font other = Font::named("HelveticaNeue", 10);
        for (const auto& t : titles) sizes.push_back(other.measure(t, {140, Font::unbounded}, LineBreakMode::WordWrap));
        return sizes;
    });
    EXPECT_EQ(there.get(), here);
}

// A label that is given the measured size as its frame must draw the same lines at any device scale.
TEST(FontMeasure, ALabelOfTheMeasuredSizeDrawsTheSameLines) {
    for (float fontSize : {10.0f, 14.0f}) {
        Font font = Font::named("HelveticaNeue", fontSize);
        for (const auto& text : titles) {
            // Widths of the grid's columns less 8 (2 and 4 columns, phone and tablet), and odd ones between.
            for (float width : {40.0f, 59.5f, 64.0f, 72.0f, 97.5f, 123.0f, 140.0f, 144.0f, 152.0f, 174.0f, 220.0f}) {
                Size measured = font.measure(text, {width, Font::unbounded}, LineBreakMode::WordWrap);
                int lines = linesIn(measured.height, font);
                ui::TextStyle style{font, ui::Color::blackColor(), ui::TextAlignment::Left,
                                    ui::LineBreakMode::TailTruncation, 0, ui::VerticalAlignment::Center};
                // Measured again at its own width, the text keeps its size: the label wraps it the same way.
                EXPECT_EQ(font.measure(text, {measured.width, Font::unbounded}, LineBreakMode::TailTruncation),
                          measured)
                    << text << " at " << width;
                for (float scale : {1.0f, 2.0f}) {
                    ui::GraphicsContext gc({measured.width + 8, measured.height + 8}, scale);
                    EXPECT_EQ(gc.drawText(text, {4, 0, measured.width, measured.height + 8}, style), lines)
                        << text << " at " << width << ", scale " << scale;
                }
            }
        }
    }
}
