/*
 * Checks a progress bar both by the value it reports after a set and by the pixels it paints when
 * half full.
 */
#include "UiTest.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ProgressView.h"

#include "tests/ui/ControlTestSupport.h"
#include "tests/ui/TestImages.h"

#include <limits>

using namespace ui;
using namespace controltest;

using ProgressBar = UiTest;

TEST_F(ProgressBar, KeepsItsProgressBetweenZeroAndOne) {
    ProgressView bar(Rect(0, 0, 100, 10));
    struct Case {
        float given, kept;
    };
    // One bar takes these in turn, so NaN arrives while it holds 1: the expected 0 shows that NaN
    // resets the progress rather than leaving the old value.
    const Case cases[] = {{0.25f, 0.25f}, {-1, 0}, {7, 1}, {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        bar.setProgress(c.given);
        EXPECT_EQ(bar.progress(), c.kept);
    }
    EXPECT_EQ(ProgressView(ProgressView::Style::Bar).frame().height(), ProgressView::kHeight);
}

TEST_F(ProgressBar, FillsFromTheLeftAsFarAsItsProgress) {
    ProgressView bar(Rect(0, 0, 100, 10));
    bar.setProgress(0.5f);
    GraphicsContext gc({100, 10}, 1);
    gc.clear(Color::whiteColor());
    drawTree(gc, bar);
    const auto blue = [](std::uint32_t p) { return int(p & 0xff); };
    // With the fill ending at x = 50, columns 25 and 75 sit mid-way in each half, clear of the
    // edge. The white background is also high in blue, so only the low red proves the fill was
    // painted.
    EXPECT_GT(blue(gc.pixel(25, 5)), 200);
    EXPECT_LT(testimages::red(gc.pixel(25, 5)), 100) << "filled";
    EXPECT_GT(testimages::red(gc.pixel(75, 5)), 150) << "the grey track";
}
