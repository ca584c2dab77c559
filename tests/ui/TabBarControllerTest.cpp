/*
 * Checks a tab bar controller: its layout, switching by index and by tap, ownership of its
 * controllers, rotation answers and the tinting of tab images. The fixture has one screen inside a
 * navigation controller and one on its own, so both kinds of tab are covered. Screens write their
 * load and appearance calls to a log, whose order is compared after each switch. Taps enter
 * through the window and travel down to the bar.
 */
#include "ControlTestSupport.h"
#include "ControllerTestSupport.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

using namespace ui;
using controllertest::ControllerTest;
using controllertest::Screen;
using controltest::kBlue;
using controltest::kRed;
using Log = std::vector<std::string>;

namespace {

class TabBars : public ControllerTest {
protected:
    std::shared_ptr<Screen> a = screen("a"), b = screen("b");
    std::shared_ptr<NavigationController> first = std::make_shared<NavigationController>(a);
    std::shared_ptr<TabBarController> tabs = std::make_shared<TabBarController>();

    void tap(Point location) {
        // The location is in window coordinates. The bar starts at y 431 (20 + 411), so y 455 lies
        // in it; with two tabs of 160 each, x 80 and 240 are their centres.
        window->handleTouch(1, TouchPhase::Began, location);
        window->handleTouch(1, TouchPhase::Ended, location);
    }
};

TEST_F(TabBars, ItsViewHoldsTheContentViewThenTheTabBar) {
    window->setRootViewController(tabs);
    tabs->setViewControllers({first, b});
    auto& parts = tabs->view()->subviews();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1], tabs->tabBar());
    EXPECT_EQ(tabs->view()->frame(), Rect(0, 20, 320, 460));
    // The view starts below the top 20 points, which leaves 460: the bar takes 49 and the content
    // view the other 411.
    EXPECT_EQ(parts[0]->frame(), Rect(0, 0, 320, 411));
    EXPECT_EQ(parts[1]->frame(), Rect(0, 411, 320, 49));

    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(tabs->selectedViewController(), first);
    EXPECT_EQ(first->view()->superview(), parts[0]);
    EXPECT_EQ(first->view()->frame(), parts[0]->bounds());
    EXPECT_EQ(tabs->tabBar()->items(), (std::vector<std::shared_ptr<TabBarItem>>{first->tabBarItem(), b->tabBarItem()}));
    EXPECT_EQ(tabs->tabBar()->selectedItem(), first->tabBarItem());
    EXPECT_EQ(a->tabBarController(), tabs) << "through its navigation controller";
    EXPECT_EQ(first->tabBarController(), tabs);
}

// The screens stretch the content view under the tab bar's place; the selected view follows it.
TEST_F(TabBars, TheSelectedViewFollowsTheContentView) {
    tabs->setViewControllers({first, b});
    show(tabs);
    auto& content = tabs->view()->subviews()[0];
    content->setFrame({0, 0, 320, 460});
    EXPECT_EQ(first->view()->frame(), Rect(0, 0, 320, 460));
    // The navigation controller's view takes the full 460, and its own bar takes 44 of that,
    // leaving 416 for the screen.
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 416));
    tabs->setSelectedIndex(1);
    // The second tab gets the content view's present size, not the one it had at first layout.
    EXPECT_EQ(b->view()->frame(), Rect(0, 0, 320, 460));
    EXPECT_FALSE(first->view()->superview());
}

TEST_F(TabBars, SwitchingTabsRunsTheAppearanceCalls) {
    tabs->setViewControllers({first, b});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (Log{"a load", "a willAppear", "a didAppear"})) << "only the selected tab loads";

    log.clear();
    tabs->setSelectedIndex(1);
    // The newcomer loads and is told it will appear before the old screen is told it has gone;
    // both "did" calls come last.
    EXPECT_EQ(log, (Log{"a willDisappear", "b load", "b willAppear", "a didDisappear", "b didAppear"}));
    log.clear();
    tabs->setSelectedIndex(1);
    // An index past the last tab is ignored, just like the index already selected: no call is made
    // and the selection stays.
    tabs->setSelectedIndex(7);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tabs->selectedIndex(), 1u);
}

TEST_F(TabBars, ATapOnATabSelectsIt) {
    tabs->setViewControllers({first, b});
    show(tabs);
    tap({240, 455});
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), b->tabBarItem());
    EXPECT_EQ(log, (Log{"a willDisappear", "b load", "b willAppear", "a didDisappear", "b didAppear"}));

    // The second tab is selected when it is disabled. The first tap moves to the other tab, and
    // the second one then fails to bring it back.
    b->tabBarItem()->setEnabled(false);
    tap({80, 455});
    tap({240, 455});
    EXPECT_EQ(tabs->selectedIndex(), 0u) << "a disabled tab takes no tap";
}

TEST_F(TabBars, ATapOnTheSelectedNavigationTabPopsToItsRoot) {
    tabs->setViewControllers({first, b});
    show(tabs);
    // The stack is two deep and its tab is already selected, so the tap pops instead of switching.
    // Finishing the animations settles the pop before the stack is counted.
    first->pushViewController(screen("deeper"), false);
    tap({80, 455});
    View::finishAllAnimations();
    EXPECT_EQ(first->viewControllers().size(), 1u);
}

TEST_F(TabBars, TheTabBarControllerOwnsItsControllers) {
    tabs->setViewControllers({first, b});
    std::weak_ptr<ViewController> weakB = b;
    // Dropping the fixture's pointer leaves the tab bar controller as the one keeping the screen
    // alive; replacing the list then releases it.
    b.reset();
    EXPECT_FALSE(weakB.expired());
    // Null entries and repeats are dropped, so three entries leave one controller.
    tabs->setViewControllers({first, nullptr, first});
    EXPECT_TRUE(weakB.expired());
    EXPECT_EQ(tabs->viewControllers().size(), 1u);
    auto other = std::make_shared<TabBarController>();
    // The first container still holds this controller, so the second one refuses it and stays
    // empty.
    other->setViewControllers({first});
    EXPECT_TRUE(other->viewControllers().empty()) << "a controller has one container";
}

TEST_F(TabBars, TheApplicationCanAnswerOrientationForEveryTabBarController) {
    a->rotatesEverywhere = true;
    tabs->setViewControllers({first});
    EXPECT_TRUE(tabs->allowsRotationTo(InterfaceOrientation::LandscapeLeft)) << "the selected controller's answer";
    // The hooks are static and answer for every tab bar controller, ahead of the selected screen:
    // landscape is now refused although the screen would allow it. The mask is 2 | 4 = 6, from the
    // bits for portrait and upside down. The last check uses a controller without any tabs.
    TabBarController::setSupportedInterfaceOrientationsHook(
        [](const TabBarController&) { return OrientationMask::Portrait | OrientationMask::PortraitUpsideDown; });
    TabBarController::setShouldAutorotateHook([](const TabBarController&) { return true; });
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), 6u);
    EXPECT_FALSE(tabs->allowsRotationTo(InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(tabs->allowsRotationTo(InterfaceOrientation::PortraitUpsideDown));
    EXPECT_FALSE(std::make_shared<TabBarController>()->shouldAutorotateToInterfaceOrientation(
        InterfaceOrientation::LandscapeRight));
}

TEST_F(TabBars, TheSelectedTabsImageIsTintedAndTheOthersKeepTheirOwn) {
    auto white = controltest::solid(20, 20, controltest::kWhite);
    auto one = std::make_shared<TabBarItem>("", white), two = std::make_shared<TabBarItem>("", white);
    // One item has an unselected image of its own and the other has not, so the two ways of
    // drawing an unselected tab can be told apart.
    two->setUnselectedImage(controltest::solid(20, 20, kBlue));
    auto bar = std::make_shared<TabBar>();
    bar->setItems({one, two});
    bar->setSelectedItem(one);
    bar->setSelectedImageTintColor(Color::rgba(1, 0, 0));
    bar->setTintColor(Color::blackColor());
    int left = int(bar->rectForItemAtIndex(0).midX()), right = int(bar->rectForItemAtIndex(1).midX());
    GraphicsContext context({320, 49}, 1);
    controltest::drawTree(context, *bar);
    EXPECT_EQ(context.pixel(left, 24), kRed);
    EXPECT_EQ(context.pixel(right, 24), kBlue);
    // At y 45 the point is below the 20-point image around the middle of the bar, so the bar's own
    // black tint shows.
    EXPECT_EQ(context.pixel(right, 45), controltest::opaque(0)) << "the tint outside the images";

    bar->setSelectedItem(two);
    // A fresh context keeps the first drawing from showing through in the second.
    GraphicsContext again({320, 49}, 1);
    controltest::drawTree(again, *bar);
    EXPECT_EQ(again.pixel(right, 24), kRed) << "selected, its image takes the tint";
    EXPECT_NE(again.pixel(left, 24), kRed);
    EXPECT_NE(again.pixel(left, 24), controltest::opaque(0)) << "unselected without an image of its own: grey";
    bar->setSelectedItem(std::make_shared<TabBarItem>());
    EXPECT_EQ(bar->selectedItem(), two) << "an item that is not the bar's selects nothing";
}

}  // namespace
