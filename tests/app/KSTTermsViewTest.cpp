// The terms screen as the launch presents it. What accept and exit do, across launches, is tried on the
// program itself in ScriptedRunTest.

#include "LaunchTestSupport.h"

#include "app/KSTTermsView.h"
#include "shell/CatalogueAddresses.h"
#include "catalogue/JXViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

#include <algorithm>

using namespace launchtest;

namespace {

constexpr int kAcceptTag = 1, kExitTag = 2;  // the controls' tags in the interface file

// at() throws when there are no tabs, which fails the case instead of reading past the end.
std::shared_ptr<ui::ViewController> feedTab(const JXAppDelegate& d) { return d.tabbar()->viewControllers().at(0); }

// Null when nothing is presented and also when the presented screen is of another class, so it has
// to be asserted before use.
std::shared_ptr<KSTTermsView> termsScreen(const JXAppDelegate& d) {
    return std::dynamic_pointer_cast<KSTTermsView>(feedTab(d)->presentedViewController());
}

}  // namespace

TEST_F(LaunchTest, AFirstLaunchPresentsTheTermsOverTheFeedTab) {
    // The home is left as a new user's, without acceptTermsInHome(), which is what brings the
    // terms up.
    JXAppDelegate& d = launch();

    const auto terms = termsScreen(d);
    ASSERT_TRUE(terms) << "presented by the feed tab's navigation controller";
    EXPECT_EQ(terms->presentingViewController(), feedTab(d));
    // The fixture's manual clock holds the animation, so this state can be checked without a race.
    // It is seen finished after settle() below.
    EXPECT_EQ(terms->appearance(), ui::ViewController::Appearance::Appearing) << "animated: still sliding up";
    EXPECT_EQ(terms->interfaceError(), "");
    ASSERT_TRUE(terms->termsView());
    EXPECT_TRUE(terms->termsView()->isDescendantOf(terms->view().get()));
    EXPECT_FALSE(terms->termsView()->delegate());
    for (auto [tag, title] : {std::pair{kAcceptTag, "Accept"}, std::pair{kExitTag, "Exit"}}) {
        // The cast gives null both for a missing tag and for a view that is not a button, and the
        // assertion covers both.
        auto control = std::dynamic_pointer_cast<ui::Button>(terms->view()->viewWithTag(tag));
        ASSERT_TRUE(control) << title;
        EXPECT_EQ(control->currentTitle(), title);
    }

    const std::string page = CatalogueAddresses::current().termsPage();
    ASSERT_TRUE(loop().runUntil([&] { return terms->termsView()->request().url == page; }, kBound));
    const auto targets = server.requestLog().targets();
    // An exact count, so a page loaded twice fails as well.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/termsm.php"), 1);

    ui::TestDriver(d.window()).settle();
    EXPECT_EQ(terms->appearance(), ui::ViewController::Appearance::Appeared);
    // 20 + 460 = 480, so the screen starts 20 points down and reaches the window's bottom edge.
    EXPECT_EQ(terms->view()->frame(), ui::Rect(0, 20, 320, 460));
    EXPECT_FALSE(d.viewController()->isShowing()) << "the feed lies beneath";

    using core::Device;
    for (auto orientation : {Device::Orientation::Portrait, Device::Orientation::PortraitUpsideDown,
                             Device::Orientation::LandscapeLeft, Device::Orientation::LandscapeRight}) {
        EXPECT_EQ(terms->shouldAutorotateToInterfaceOrientation(orientation),
                  orientation == Device::Orientation::Portrait);
    }
}
