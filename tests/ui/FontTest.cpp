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

// Laying out a word that fills many lines costs the square of its length, and every text costs its lines: a text
// longer than Font::maxTextLength is measured and drawn as its first part with an ellipsis (its last part for head
// truncation, both for middle truncation), so no text a server sends can hold up a frame.
TEST(FontMeasure, AHostileTextIsLaidOutCutWithAnEllipsis) {
    Font font = Font::named("HelveticaNeue", 10);
    const std::string ellipsis = "\u2026";
    const std::size_t keep = Font::maxTextLength - ellipsis.size();
    auto repeat = [](std::string_view piece, std::size_t bytes) {
        std::string s;
        while (s.size() + piece.size() <= bytes) s += piece;
        return s;
    };
    std::string tailMarked = "the end";
    std::string endsMarked = repeat("z", 64 << 10) + tailMarked;
    struct Case {
        const char* what;
        std::string text;
        LineBreakMode mode;
        int numberOfLines;
        float width;
        std::string shown;  // what is laid out instead
    };
    const Case cases[] = {
        {"4 KB without a break", std::string(4 << 10, 'a'), LineBreakMode::WordWrap, 0, 132,
         std::string(keep, 'a') + ellipsis},
        {"64 KB without a break", std::string(64 << 10, 'a'), LineBreakMode::WordWrap, 0, 132,
         std::string(keep, 'a') + ellipsis},
        {"1 MB without a break", std::string(1 << 20, 'a'), LineBreakMode::WordWrap, 0, 40,
         std::string(keep, 'a') + ellipsis},
        {"64 KB of words", repeat("words ", 64 << 10), LineBreakMode::WordWrap, 0, 132,
         repeat("words ", 64 << 10).substr(0, keep) + ellipsis},
        {"1 MB of line breaks", std::string(1 << 20, '\n'), LineBreakMode::WordWrap, 0, 132,
         std::string(keep, '\n') + ellipsis},
        {"64 KB of a three-byte character", repeat("\u4e2d", 64 << 10), LineBreakMode::CharacterWrap, 0, 132,
         repeat("\u4e2d", keep) + ellipsis},
        {"64 KB of invalid bytes", std::string(64 << 10, '\xff'), LineBreakMode::WordWrap, 0, 132,
         repeat("\ufffd", keep) + ellipsis},
        {"1 MB in one line, head truncated", endsMarked, LineBreakMode::HeadTruncation, 1, 200,
         ellipsis + endsMarked.substr(endsMarked.size() - keep)},
        {"1 MB in one line, middle truncated", endsMarked, LineBreakMode::MiddleTruncation, 1, 200,
         std::string(keep / 2, 'z') + ellipsis + endsMarked.substr(endsMarked.size() - (keep - keep / 2))},
        {"1 MB in one line, tail truncated", endsMarked, LineBreakMode::TailTruncation, 1, 200,
         std::string(keep, 'z') + ellipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.shown.size(), Font::maxTextLength);
        Size box{c.width, Font::unbounded};
        Size size = font.measure(c.text, box, c.mode, c.numberOfLines);
        EXPECT_EQ(size, font.measure(c.shown, box, c.mode, c.numberOfLines));
        EXPECT_LE(size.height, std::ceil((Font::maxTextLength + 1) * font.lineHeight()));
        // Drawn as it was measured.
        ui::TextStyle style{font, ui::Color::blackColor(), ui::TextAlignment::Left, c.mode, c.numberOfLines,
                            ui::VerticalAlignment::Top};
        ui::GraphicsContext hostile({c.width, 60}, 1), cut({c.width, 60}, 1);
        EXPECT_EQ(hostile.drawText(c.text, {0, 0, c.width, size.height}, style),
                  cut.drawText(c.shown, {0, 0, c.width, size.height}, style));
        bool samePixels = true;
        for (int y = 0; y < hostile.pixelHeight() && samePixels; ++y)
            for (int x = 0; x < hostile.pixelWidth() && samePixels; ++x)
                samePixels = hostile.pixel(x, y) == cut.pixel(x, y);
        EXPECT_TRUE(samePixels);
    }
    // A text of the longest length is shown whole.
    std::string longest = repeat("words ", Font::maxTextLength);
    longest.resize(Font::maxTextLength, 'x');
    EXPECT_GT(font.measure(longest).width, font.measure(longest.substr(0, keep) + ellipsis).width);
}

// Word wrap looks along the rest of a word for a break on every line the word fills; a run of more than 64
// characters where no line may break (letters, or "a ! ! !", whose spaces allow none) wraps by character instead,
// which lays the run out the same. Words around a shorter run still wrap as words.
TEST(FontMeasure, ALongRunWithoutABreakWrapsByCharacter) {
    Font font = Font::named("HelveticaNeue", 10);
    std::string noBreaks = "a";
    while (noBreaks.size() < 300) noBreaks += " !";
    struct Case {
        const char* what;
        std::string text;
        bool byCharacter;
    };
    const Case cases[] = {
        {"a run of 64 after a word", "Intro " + std::string(64, 'x'), false},
        {"a run of 65 after a word", "Intro " + std::string(65, 'x'), true},
        {"spaces that allow no break", "Intro " + noBreaks, true},
        {"a long title of short words", titles[3] + " " + titles[3], false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Size words = font.measure(c.text, {132, Font::unbounded}, LineBreakMode::WordWrap);
        Size characters = font.measure(c.text, {132, Font::unbounded}, LineBreakMode::CharacterWrap);
        EXPECT_EQ(words == characters, c.byCharacter) << words.width << "x" << words.height;
    }
    // Alone, a run lays out the same either way.
    EXPECT_EQ(font.measure(std::string(64, 'x'), {132, Font::unbounded}, LineBreakMode::WordWrap),
              font.measure(std::string(64, 'x'), {132, Font::unbounded}, LineBreakMode::CharacterWrap));
}
