// Category screens pushed on the Explore tab and popped again, after a real launch: what they leave behind
// in the tab-bar controller's content view and in the Explore tab's navigation bar.

#include "LaunchTestSupport.h"

#include "catalogue/VQCatViewController.h"
#include "shell/CatalogueAddresses.h"
#include "shell/UITabBarControllerHidable.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

using namespace launchtest;

namespace {

std::shared_ptr<ui::NavigationController> tab(const JXAppDelegate& d, std::size_t index) {
    return std::dynamic_pointer_cast<ui::NavigationController>(d.tabbar()->viewControllers().at(index));
}

// The strips under the bar: image views at y 44 in its background view.
std::size_t shadowStrips(const ui::NavigationController& navigation) {
    std::size_t strips = 0;
    for (const auto& view : navigation.navigationBar()->backgroundView()->subviews())
        if (std::dynamic_pointer_cast<ui::ImageView>(view) && view->frame().y() == 44) ++strips;
    return strips;
}

void settle() {
    ui::View::finishAllAnimations();
    ui::View::flushPendingLayouts();
}

}  // namespace

TEST_F(LaunchTest, CategoryScreensLeaveTheContentViewAndTheBarAsTheFirstLeftThem) {
    struct Case {
        core::Device::Idiom idiom;
        ui::Rect content;  // what the feed screen gives the content view at launch, as before
    };
    for (const Case& c : {Case{core::Device::Idiom::Phone, {0, 0, 320, 460}},
                          Case{core::Device::Idiom::Pad, {0, 0, 768, 1004}}}) {
        SCOPED_TRACE(c.content.width());
        TearDown();
        SetUp();
        core::Device::current().setIdiom(c.idiom);
        JXAppDelegate& d = launch();
        settle();
        const auto content = getContentView(d.tabbar());
        ASSERT_TRUE(content);
        EXPECT_EQ(content->frame(), c.content);

        d.tabbar()->setSelectedIndex(1);
        const auto explore = tab(d, 1);
        for (int pushed = 1; pushed <= 3; ++pushed) {
            SCOPED_TRACE(pushed);
            auto screen = std::make_shared<VQCatViewController>(d.viewController()->nibName(),
                                                                CatalogueAddresses::current().categoryFeed("1"));
            explore->pushViewController(screen, false);
            settle();
            ASSERT_TRUE(screen->isViewLoaded());
            EXPECT_EQ(content->frame(), c.content);
            EXPECT_EQ(shadowStrips(*explore), 1u);
            explore->popViewControllerAnimated(false);
            settle();
            EXPECT_EQ(content->frame(), c.content);
            EXPECT_EQ(shadowStrips(*explore), 1u);
        }

        // The feed screen's own view, unloaded by a memory warning while another tab shows and loaded
        // again when its tab comes back.
        application().receiveMemoryWarning();
        ASSERT_FALSE(d.viewController()->isViewLoaded());
        d.tabbar()->setSelectedIndex(0);
        settle();
        ASSERT_TRUE(d.viewController()->isViewLoaded());
        EXPECT_EQ(content->frame(), c.content);
        EXPECT_EQ(shadowStrips(*tab(d, 0)), 1u);
    }
}
