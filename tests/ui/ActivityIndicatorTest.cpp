/*
 * Checks an activity indicator's size, colour and hiding, the pace of its turning and the way its
 * spokes are drawn. Time moves only through advance, and a step shows up either as a request for a
 * new frame or as a change of phase. The tests that count steps or look at pixels first move half
 * a step on, so that later advances of one step do not end right on a timer's tick.
 */
#include "UiTest.h"

#include <cmath>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Window.h"

#include "tests/ui/ControlTestSupport.h"
#include "tests/ui/TestImages.h"

using namespace ui;
using namespace controltest;

namespace {

class Spinners : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));

    // How many of the next `steps` twelfths of a second ask for a new frame.
    int framesAskedOver(ActivityIndicator& spinner, int steps) {
        int asked = 0;
        for (int i = 0; i < steps; ++i) {
            // Cleared before each step, so that a request left over from the one before is not
            // counted again.
            spinner.clearNeedsDisplay();
            advance(1.0 / ActivityIndicator::kSteps);
            // The flag adds 0 or 1, so several requests within one step count as one frame.
            asked += spinner.needsDisplay();
        }
        return asked;
    }
};

TEST_F(Spinners, TakeTheirStylesSizeAndHideWhileStopped) {
    struct Case {
        ActivityIndicatorStyle style;
        float side;
        Color color;
    };
    const Case cases[] = {{ActivityIndicatorStyle::WhiteLarge, 37, Color::whiteColor()},
                          {ActivityIndicatorStyle::White, 20, Color::whiteColor()},
                          {ActivityIndicatorStyle::Gray, 20, Color::white(0.5f)}};
    for (const Case& c : cases) {
        auto spinner = ActivityIndicator::create(c.style);
        EXPECT_EQ(spinner->frame(), Rect(0, 0, c.side, c.side));
        EXPECT_EQ(spinner->color(), c.color);
        EXPECT_TRUE(spinner->isHidden());
        EXPECT_TRUE(spinner->hidesWhenStopped());
        EXPECT_FALSE(spinner->isAnimating());
        spinner->startAnimating();
        EXPECT_FALSE(spinner->isHidden());
        spinner->stopAnimating();
        EXPECT_TRUE(spinner->isHidden());
    }
    auto shown = ActivityIndicator::create();
    shown->setHidesWhenStopped(false);
    // Spinners start hidden, so turning the option off has to reveal one that has never been
    // started.
    EXPECT_FALSE(shown->isHidden());
    shown->startAnimating();
    shown->stopAnimating();
    EXPECT_FALSE(shown->isHidden());
}

TEST_F(Spinners, TurnTwelveStepsASecondOnlyWhileAnimatingInAWindow) {
    auto spinner = ActivityIndicator::create(ActivityIndicatorStyle::WhiteLarge);
    spinner->startAnimating();
    EXPECT_EQ(framesAskedOver(*spinner, 12), 0);  // not on screen: no timer

    window->addSubview(spinner);
    advance(0.5 / ActivityIndicator::kSteps);  // between steps, so each twelfth holds one
    // Twelve steps bring the phase back to this value, so the frame count is what proves that it
    // moved at all.
    int before = spinner->phase();
    EXPECT_EQ(framesAskedOver(*spinner, 12), 12);
    EXPECT_EQ(spinner->phase(), before);  // a whole turn in a second
    advance(1.0 / ActivityIndicator::kSteps);
    EXPECT_EQ(spinner->phase(), (before + 1) % ActivityIndicator::kSteps);

    spinner->stopAnimating();
    EXPECT_EQ(framesAskedOver(*spinner, 6), 0);
    spinner->startAnimating();
    EXPECT_EQ(framesAskedOver(*spinner, 6), 6);
    spinner->removeFromSuperview();
    EXPECT_EQ(framesAskedOver(*spinner, 6), 0);
    // Going away with its window while it turns leaves no timer behind.
    window->addSubview(spinner);
    // The window is now the only other owner, so releasing both pointers must destroy the spinner.
    std::weak_ptr<ActivityIndicator> weak = spinner;
    spinner.reset();
    window.reset();
    EXPECT_TRUE(weak.expired());
    // A timer left behind would fire during this second, after the spinner is gone.
    advance(1);
}

TEST_F(Spinners, TheLeadingSpokeIsTheBrightest) {
    auto spinner = ActivityIndicator::create(ActivityIndicatorStyle::WhiteLarge);
    // White spokes on black let the red channel alone stand for brightness.
    spinner->setBackgroundColor(Color::blackColor());
    window->addSubview(spinner);
    spinner->startAnimating();
    advance(0.5 / ActivityIndicator::kSteps);
    // Where a spoke of index i lies, a third of the way in from the edge.
    auto spokeAt = [](int i) {
        // Index 0 points straight up and the indices run clockwise: 0 gives (18.5, 5.5) and, with
        // twelve steps, 3 gives (31.5, 18.5).
        double angle = 2 * 3.14159265358979 * i / ActivityIndicator::kSteps;
        return Point{float(18.5 + 13 * std::sin(angle)), float(18.5 - 13 * std::cos(angle))};
    };
    for (int step = 0; step < 3; ++step) {
        int lead = spinner->phase();
        // Drawn at scale 2, hence the doubled coordinates in the lookup: the point (18.5, 5.5) is
        // read at pixel (37, 11).
        GraphicsContext gc({37, 37}, 2);
        drawTree(gc, *spinner);
        auto brightness = [&](int i) {
            Point p = spokeAt(i);
            return testimages::red(gc.pixel(int(p.x * 2), int(p.y * 2)));
        };
        // The lead moves up by one index a step, so the spoke just after it led eleven steps ago
        // and has faded longest.
        int trailing = (lead + 1) % ActivityIndicator::kSteps;  // the one furthest behind
        EXPECT_GT(brightness(lead), 200);
        EXPECT_LT(brightness(trailing), brightness(lead) / 2);
        advance(1.0 / ActivityIndicator::kSteps);
    }
}

}  // namespace
