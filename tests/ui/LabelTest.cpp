/*
 * Checks a label's defaults, the size it fits itself to, how it wraps, and the colours it draws.
 * Expected sizes come from the font's own measuring, so no glyph widths are written down here. The
 * drawing tests paint a label into an in-memory context and read the pixels back: inkBands turns
 * dark rows into a line count, and the colour test counts exact pixel values. The caption test
 * ties both halves together, since the frame it draws into is built from the measured size.
 */
#include "UiTest.h"

#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include "tests/ui/ControlTestSupport.h"
#include "tests/ui/TestImages.h"

#include <cmath>
#include <string>

using namespace ui;
using namespace controltest;

namespace {

// Must overflow two lines of 140 points in the 10-point font: the caption test asserts at least
// three, and the two-line cases rely on text being cut.
const std::string kLongTitle = "Live: the complete final of the regional championship, with commentary and interviews";

// Rows of `gc` holding dark ink, counted as bands separated by rows without: the lines of a text.
// (Antialiasing joins the fringes of neighbouring lines, so only dark pixels count.)
int inkBands(const GraphicsContext& gc) {
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < gc.pixelHeight(); ++y) {
        bool ink = false;
        for (int x = 0; x < gc.pixelWidth() && !ink; ++x) ink = testimages::red(gc.pixel(x, y)) < 0x60;
        // A band is counted on its first inked row, so one touching the last row still counts.
        // Rows dark, dark, light, dark give 2; a surface without ink gives 0.
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    return bands;
}

TEST(Label, StartsAsThePlatformsLabel) {
    Label label;
    EXPECT_EQ(label.font(), Font::systemFont(17));
    EXPECT_EQ(label.textColor(), Color::blackColor());
    EXPECT_EQ(label.backgroundColor(), Color::whiteColor());
    EXPECT_EQ(label.numberOfLines(), 1);
    EXPECT_EQ(label.lineBreakMode(), LineBreakMode::TailTruncation);
    EXPECT_EQ(label.textAlignment(), TextAlignment::Left);
    EXPECT_FALSE(label.isUserInteractionEnabled());
    // Setting the text does not resize the label, so the description still shows an empty frame.
    label.setText("Loading...");
    EXPECT_EQ(label.description(), "Label frame=(0 0 0 0) text=\"Loading...\"");
}

TEST(Label, SizeToFitIsWhatTheFontMeasures) {
    Font ten = Font::named("HelveticaNeue", 10);
    struct Case {
        std::string text;
        int lines;
        float width;  // the label's width before sizeToFit
        LineBreakMode mode;
        Size constraint;  // what the font is asked to fit
    };
    const Size unbounded{Font::unbounded, Font::unbounded};
    const Case cases[] = {
        {"", 0, 140, LineBreakMode::WordWrap, {140, Font::unbounded}},
        {"Loading...", 1, 20, LineBreakMode::TailTruncation, unbounded},  // one line ignores the width
        {kLongTitle, 1, 140, LineBreakMode::TailTruncation, unbounded},
        {kLongTitle, 0, 140, LineBreakMode::WordWrap, {140, Font::unbounded}},
        {kLongTitle, 2, 140, LineBreakMode::TailTruncation, {140, Font::unbounded}},
        {kLongTitle, 0, 0, LineBreakMode::WordWrap, unbounded},  // no width yet: no limit
        {"1,234,567", 0, 60, LineBreakMode::TailTruncation, {60, Font::unbounded}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " lines " + std::to_string(c.lines));
        // The origin is away from zero so that a sizeToFit that moved the label would show. The
        // height of 12 must not limit the result, as each constraint above leaves the height
        // unbounded.
        Label label({4, 129, c.width, 12});
        label.setFont(ten);
        label.setNumberOfLines(c.lines);
        label.setLineBreakMode(c.mode);
        label.setText(c.text);
        label.sizeToFit();
        EXPECT_EQ(label.frame().origin, (Point{4, 129}));
        EXPECT_EQ(label.frame().size, ten.measure(c.text, c.constraint, c.mode, c.lines));
    }
}

TEST(Label, ACaptionWrapsAt140PointsAndDrawsWhereItWasMeasured) {
    Font ten = Font::named("HelveticaNeue", 10);
    Size measured = ten.measure(kLongTitle, {140, Font::unbounded}, LineBreakMode::WordWrap, 0);
    // The measured height is rounded up to whole points, so the quotient can lie a little above
    // the line count. With a line height of 11.5, three lines give 34.5, rounded up to 35, and 35
    // / 11.5 = 3.04 rounds back to 3.
    int lines = int(std::lround(measured.height / ten.lineHeight()));
    ASSERT_GE(lines, 3);
    EXPECT_LE(measured.width, 140);
    EXPECT_EQ(measured.height, std::ceil(lines * ten.lineHeight()));

    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // The caption's frame from its measured size, as the tile lays it out: 8 points taller.
        auto label = Label::create({0, 0, measured.width, measured.height + 8});
        label->setFont(ten);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        label->setText(kLongTitle);
        GraphicsContext gc({150, measured.height + 8}, scale);
        // The context is at least 10 points wider than the label, so ink beyond the measured width
        // would be seen. Those columns need the white fill: an unpainted pixel reads as 0, which
        // would count as dark.
        gc.fill({0, 0, 150, measured.height + 8}, Color::whiteColor());
        drawTree(gc, *label);
        EXPECT_EQ(inkBands(gc), lines);
        Box ink = inkBox(gc, kWhite);
        ASSERT_FALSE(ink.empty());
        // Centred vertically: the 8 spare points split above and below the measured block.
        EXPECT_GE(ink.minY, std::floor(4 * scale));
        EXPECT_LE(ink.maxY, std::ceil((4 + measured.height) * scale));
        EXPECT_LE(ink.maxX, std::ceil(measured.width * scale));
    }

    // Two permitted lines end the second with an ellipsis and draw only two.
    auto two = Label::create({0, 0, 140, 40});
    two->setFont(ten);
    two->setNumberOfLines(2);
    two->setText(kLongTitle);
    GraphicsContext gc({140, 40}, 2);
    drawTree(gc, *two);
    EXPECT_EQ(inkBands(gc), 2);
}

TEST(Label, ShadowAndHighlightedColoursAreDrawn) {
    auto label = Label::create({0, 0, 60, 30});
    label->setFont(Font::boldSystemFont(24));
    label->setText("II");
    label->setTextColor(Color::blackColor());
    label->setShadowColor(Color::rgba(1, 0, 0));
    // Pushed 6 points down, the shadow sticks out below the letters instead of being hidden behind
    // them.
    label->setShadowOffset({0, 6});
    label->setHighlightedTextColor(Color::blueColor());
    auto colours = [&] {
        GraphicsContext gc({60, 30}, 1);
        drawTree(gc, *label);
        int red = 0, black = 0, blue = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) {
                auto p = gc.pixel(x, y);
                // Exact matches leave out the blended pixels at the edges; the thick straight
                // strokes of "II" still leave enough solid ones.
                red += p == kRed;
                black += p == opaque(0);
                blue += p == kBlue;
            }
        return std::tuple{red, black, blue};
    };
    auto [red, black, blue] = colours();
    EXPECT_GT(red, 0);  // the shadow shows below the text
    EXPECT_GT(black, 0);
    EXPECT_EQ(blue, 0);
    label->setHighlighted(true);
    std::tie(red, black, blue) = colours();
    EXPECT_GT(blue, 0);
    EXPECT_EQ(black, 0);
    // The offset stays at 6, so this shows that a clear colour alone removes the shadow.
    label->setShadowColor(Color::clear());
    std::tie(red, black, blue) = colours();
    EXPECT_EQ(red, 0);
}

}  // namespace
