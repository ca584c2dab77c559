/*
 * Checks how the tab bar of a TabBarController is slid out of and back into its view, how the
 * content view beside it is found, and which rotations and navigation bar drawing the extensions
 * impose. The bar tests start from a controller with two screens on a manual clock, call
 * setTabBarHidden and compare frames. A view's frame holds the end value as soon as an animation
 * is set up, while presentationFrame follows the movement, so halfway checks read the latter after
 * advancing the run loop. The later tests call install() themselves before they look at the
 * changed behaviour.
 */
#include "shell/QXNavigationController.h"
#include "shell/UINavigationBarCategory.h"
#include "shell/UITabBarControllerHidable.h"
#include "catalogue/VQExploreViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using ui::Rect;

namespace {

// A screen that would turn every way, so that only the extension can limit it.
class AnyWayScreen : public ui::ViewController {
public:
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override { return ui::OrientationMask::All; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }
};

// A loaded tab-bar controller on a phone in portrait: its view is the application frame, 320 x 460.
class BarExtensionTest : public ::testing::Test {
protected:
    static constexpr Rect kBounds{0, 0, 320, 460};
    // The extension brings the bar back 45 points high, not the platform's 49, and flush with the
    // lower edge: 415 + 45 = 460.
    static constexpr Rect kShown{0, 415, 320, 45};
    // 50 points below the view's edge and without height. An animated hide first moves the bar
    // here at its 45-point height and takes the height away when the slide ends.
    static constexpr Rect kHidden{0, 510, 320, 0};
    static constexpr Rect kContent{0, 0, 320, 411};  // the platform's own, above its 49-point bar

    // The clock is made manual before anything can animate. The two assertions pin the geometry
    // that all the constants rest on, and the content view is the first subview, in front of which
    // the tab bar lies.
    void SetUp() override {
        FreshProcess::useManualClock();
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({std::make_shared<AnyWayScreen>(), std::make_shared<AnyWayScreen>()});
        ASSERT_EQ(tabs->view()->bounds(), kBounds);
        content = tabs->view()->subviews()[0];
        ASSERT_EQ(content->frame(), kContent);
    }
    // Ends what is still moving, so that no animation or completion reaches into the next test.
    void TearDown() override { ui::View::finishAllAnimations(); }

    static core::RunLoop& loop() { return core::RunLoop::main(); }
    Rect bar() const { return tabs->tabBar()->frame(); }
    // Lets every animation run its course on the clock, completions included.
    void settle() {
        // The tests expect a hide to be over after 0.2 seconds, so one second outlasts even a
        // slide that has just begun.
        loop().advance(1);
        loop().runPending();
    }

    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::View> content;
};

}  // namespace

// Without animation the bar jumps to its flat end frame at once, and the content view keeps its
// 411 points; stretching it belongs to the animated hide.
TEST_F(BarExtensionTest, HidingAndShowingAtOnceLeavesTheContentViewAlone) {
    setTabBarHidden(tabs, true, false);
    EXPECT_EQ(bar(), kHidden);
    EXPECT_FALSE(ui::View::animationsRunning());

    setTabBarHidden(tabs, false, false);
    EXPECT_EQ(bar(), kShown);
    EXPECT_EQ(content->frame(), kContent);

    setTabBarHidden(tabs, false, false);  // nothing guards against repetition, and the end is the same
    EXPECT_EQ(bar(), kShown);
}

TEST_F(BarExtensionTest, AnAnimatedHideStretchesTheContentViewWhichKeepsItThroughTheShow) {
    setTabBarHidden(tabs, true, true);
    EXPECT_EQ(content->frame(), kBounds);
    EXPECT_EQ(bar(), (Rect{0, 510, 320, 45}));
    loop().advance(0.1);
    // The slide starts at the platform's position, 460 - 49 = 411, and heads for 510, so a bar
    // under way lies strictly between the two.
    const Rect midway = tabs->tabBar()->presentationFrame();
    EXPECT_GT(midway.y(), 411);
    EXPECT_LT(midway.y(), 510);
    loop().advance(0.1);
    loop().runPending();
    EXPECT_EQ(bar(), kHidden) << "flattened once the slide is over";

    setTabBarHidden(tabs, false, true);
    EXPECT_EQ(bar(), kShown);
    // An even slide from the hidden 510 up to 415 would stand at 462.5 halfway. The bound of 460
    // below thus shows that the bar does not start from where the hide left it.
    loop().advance(0.1);
    EXPECT_GT(tabs->tabBar()->presentationFrame().y(), 415) << "slides up from just below the edge";
    EXPECT_LT(tabs->tabBar()->presentationFrame().y(), 460);
    settle();
    EXPECT_EQ(bar(), kShown);
    EXPECT_EQ(content->frame(), kBounds) << "the content view still covers the whole view";
}

// The platform ends the interrupted hide's animation unfinished; its completion must not flatten the
// bar that the show has just brought back.
TEST_F(BarExtensionTest, AShowDuringAnAnimatedHideKeepsTheBarShown) {
    setTabBarHidden(tabs, true, true);
    loop().advance(0.05);
    setTabBarHidden(tabs, false, true);
    // Runs past the end of both animations, so a late completion of the hide would have had its
    // chance to flatten the bar before the checks.
    settle();
    EXPECT_EQ(bar(), kShown);
    EXPECT_EQ(content->frame(), kBounds);
}

TEST_F(BarExtensionTest, AnInterruptedAnimatedHideStillEndsFlatBelowTheEdge) {
    setTabBarHidden(tabs, true, true);
    loop().advance(0.05);
    // A second hide takes the bar's and the content view's animations over; the first block ends,
    // unfinished, when the rest of it (the tab's own view following the content view) does.
    setTabBarHidden(tabs, true, true);
    // 0.21 seconds after the first hide and 0.16 after the second: the first one's time is up
    // while the second still has about 0.04 to go. The bar is flat already, so the first
    // completion flattens it although its animation was cut short. What holds it back in the test
    // above is the show in between, not the interruption.
    loop().advance(0.16);
    EXPECT_TRUE(ui::View::animationsRunning()) << "the second hide is still under way";
    EXPECT_EQ(bar(), kHidden);
    settle();
    EXPECT_EQ(bar(), kHidden);
}

TEST_F(BarExtensionTest, FewerThanTwoSubviewsChangeNothing) {
    content->removeFromSuperview();
    // With the content view gone the tab bar is the sole subview, still at the platform's frame.
    // All four combinations of hiding and animating must leave it there.
    const Rect before = bar();
    for (bool animated : {false, true}) {
        setTabBarHidden(tabs, true, animated);
        setTabBarHidden(tabs, false, animated);
    }
    EXPECT_EQ(bar(), before);
    EXPECT_FALSE(ui::View::animationsRunning());
    EXPECT_EQ(getContentView(tabs), nullptr) << "a lone tab bar has no content view beside it";

    // Now the view has no subviews at all. The controller still owns the bar, so its frame can be
    // read after the removal.
    tabs->tabBar()->removeFromSuperview();
    setTabBarHidden(tabs, true, false);
    EXPECT_EQ(bar(), before);
    EXPECT_EQ(getContentView(tabs), nullptr);

    // A null controller is accepted by both functions: the hide does nothing and the lookup gives
    // null.
    setTabBarHidden(nullptr, true, true);
    EXPECT_EQ(getContentView(nullptr), nullptr);
}

// The lookup examines just the first subview: a tab bar there means the second one is the content
// view, anything else is itself the answer. The three arrangements here are content then bar, bar
// then content, and a foreign view before both.
TEST_F(BarExtensionTest, TheContentViewIsTheSecondSubviewOnlyAfterATabBar) {
    EXPECT_EQ(getContentView(tabs), content) << "first subview, not a tab bar";

    tabs->view()->sendSubviewToBack(tabs->tabBar().get());
    EXPECT_EQ(getContentView(tabs), content) << "second subview, after the tab bar";

    auto other = ui::View::create({0, 0, 10, 10});
    tabs->view()->insertSubview(other, 0);
    EXPECT_EQ(getContentView(tabs), other) << "whatever comes first when it is no tab bar";

    // The content view found is the one an animated hide stretches.
    setTabBarHidden(tabs, true, true);
    EXPECT_EQ(other->frame(), kBounds);
}

TEST_F(BarExtensionTest, TabBarControllerExploreAndItsNavigationTurnToPortraitOnly) {
    // Has to be read before install(), while the controller still passes on what its selected
    // screen allows.
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), ui::OrientationMask::All) << "the selected screen's, before";
    UITabBarControllerHidable::install();
    // 6 is 2 + 4, in UIKit's mask bits portrait and portrait upside down, which the two
    // allowsRotationTo checks below bear out.
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), 6u);
    EXPECT_TRUE(tabs->shouldAutorotate());
    EXPECT_FALSE(tabs->allowsRotationTo(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(tabs->allowsRotationTo(ui::InterfaceOrientation::PortraitUpsideDown));

    // The screen inside allows every orientation, so the limit comes from the navigation
    // controller itself.
    QXNavigationController navigation(std::make_shared<AnyWayScreen>());
    EXPECT_EQ(navigation.supportedInterfaceOrientations(), 6u);
    EXPECT_TRUE(navigation.shouldAutorotate());
    VQExploreViewController explore(ui::TableViewStyle::Plain);
    EXPECT_EQ(explore.supportedInterfaceOrientations(), 6u);
    EXPECT_TRUE(explore.shouldAutorotate());
}

TEST_F(BarExtensionTest, EveryNavigationBarDrawsTheImageOverItsFrameAndTakesTheBlueTint) {
    UINavigationBarCategory::install();
    auto bar = std::make_shared<ui::NavigationBar>(Rect{0, 20, 320, 44});
    auto image = ui::Image::named("navbar_background.png");
    ASSERT_TRUE(image);

    ui::GraphicsContext drawn({320, 44}, 1), expected({320, 44}, 1);
    bar->draw(drawn, {10, 10, 5, 5});  // the rectangle asked for does not limit it
    // The image fills the bar's own coordinates from 0,0; the bar's offset of 20 in its superview
    // plays no part in drawing.
    expected.drawImage(*image, {0, 0, 320, 44});
    // Samples a grid instead of every pixel: 7 rows by 25 columns, up to x = 312 and y = 42.
    for (int y = 0; y < 44; y += 7) {
        for (int x = 0; x < 320; x += 13) ASSERT_EQ(drawn.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
    EXPECT_EQ(bar->tintColor(), ui::Color::blueColor());

    // A fresh context, so that the image drawn earlier cannot hide what drawBackground paints;
    // pixels that stay 0 mean it paints nothing along the sampled row.
    ui::GraphicsContext background({320, 44}, 1);
    bar->drawBackground(background, bar->bounds(), bar->barStyle());
    for (int x = 0; x < 320; x += 13) ASSERT_EQ(background.pixel(x, 20), 0u) << "the standard background is gone";
}
