/*
 * Drives the modal browser through its toolbar as a user would, against a local catalogue server.
 * SetUp presents the browser on the help page and waits until the animation and the load are over,
 * so each test starts from a loaded page with no history behind it. Tests tap toolbar items, wait
 * with settled() after each navigation, and check the page title, the state of the buttons or the
 * presented controller. One test also walks the view tree, and another catches the address handed
 * to the system with a small shell script.
 */
#include "platform/sdk/AdBrowserViewController.h"

#include "tools/catalogue-server/CatalogueServer.h"

#include "platform/core/RunLoop.h"
#include "platform/web/WebView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using sdk::AdBrowserViewController;

namespace {

// The help page in the browser, presented over a plain screen in a phone-sized window.
class AdBrowser : public ::testing::Test {
protected:
    core::RunLoop& loop = core::RunLoop::main();
    catalogue_server::CatalogueServer catalogue;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::unique_ptr<ui::TestDriver> driver;
    std::shared_ptr<AdBrowserViewController> browser;

    void SetUp() override {
        FreshProcess::useManualClock();
        // Started before the browser is created, because the first address is built from baseUrl()
        // and loaded at once.
        catalogue.start(0);
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::TestDriver>(window, 1);
        browser = AdBrowserViewController::create({catalogue.baseUrl() + "/Tovix.php"});
        ASSERT_TRUE(root->presentModalViewController(browser, true));
        // The presentation is animated, so it is brought to its end before a test taps or measures
        // anything.
        driver->finishAnimations();
        ASSERT_TRUE(settled());
    }
    void TearDown() override {
        // The browser, driver, window and root are let go while the server is still running; it
        // stops last.
        browser.reset();
        driver.reset();
        window.reset();
        root.reset();
        catalogue.stop();
    }

    // Waits for the page and for its resources; false means that the limit of 20 ran out.
    bool settled() {
        return loop.runUntil([&] { return !browser->webView()->isLoading() && !browser->webView()->isLoadingResources(); }, 20);
    }
    void tap(const std::shared_ptr<ui::BarButtonItem>& item) {
        const auto& items = browser->toolbar()->items();
        const auto views = browser->toolbar()->itemViews();
        // Items and their views are matched by index, so both lists must have the same order and
        // length. The item is found by identity: an equal but separate item would not match.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] != item) continue;
            // The point is in the button's own coordinates, so bounds are used and not the frame:
            // a 40 by 30 button with its origin at zero is tapped at (20, 15).
            const ui::Rect b = views[i]->bounds();
            driver->tap(views[i].get(), {b.midX(), b.midY()});
            return;
        }
        // Non-fatal: the test goes on without a tap, and later checks may fail as a result.
        ADD_FAILURE() << "the item is not on the toolbar";
    }
};

TEST_F(AdBrowser, ShowsThePageOverAToolbarAndDoneDismissesIt) {
    EXPECT_EQ(browser->webView()->title(), "Tovix Help");
    EXPECT_EQ(root->presentedViewController(), browser);
    EXPECT_TRUE(browser->webView()->window());
    const auto& items = browser->toolbar()->items();
    // Fatal, because the fixed indexes below would read past the end of a shorter list.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0], browser->backItem());
    EXPECT_EQ(items[2], browser->actionItem());
    EXPECT_EQ(items[4], browser->forwardItem());
    EXPECT_EQ(items[6], browser->doneItem());
    // The top is 480 - 20 - 44 = 416, so the bar ends at 460 in its parent's coordinates.
    EXPECT_EQ(browser->toolbar()->frame(), (ui::Rect{0, 480 - 20 - 44, 320, 44}));
    EXPECT_FALSE(browser->backItem()->isEnabled());
    EXPECT_FALSE(browser->forwardItem()->isEnabled());

    tap(browser->doneItem());
    driver->finishAnimations();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The fixture still holds the browser, so its view can be asked after the dismissal; it must
    // have left the window.
    EXPECT_FALSE(browser->view()->window());
}

// Every view under `view` names its parent as its superview: touches and conversions to and from the
// window climb that way.
static void expectEveryViewKnowsItsSuperview(const ui::View& view) {
    for (const auto& subview : view.subviews()) {
        // Compares addresses and does not stop at a mismatch, so one run reports every wrong link
        // with both descriptions.
        EXPECT_EQ(subview->superview().get(), &view) << subview->description() << " in " << view.description();
        expectEveryViewKnowsItsSuperview(*subview);
    }
}

TEST_F(AdBrowser, EveryViewOfTheBrowserKnowsItsSuperview) {
    expectEveryViewKnowsItsSuperview(*window);
    // Its toolbar buttons with a title, and a navigation bar's back and item buttons, too.
    auto first = std::make_shared<ui::ViewController>();
    first->setTitle("Home");
    auto navigation = std::make_shared<ui::NavigationController>(first);
    // Pushed on top of the "Home" controller, so that the bar has somewhere to go back to; the
    // push is not animated, so there is no transition to finish.
    auto second = std::make_shared<ui::ViewController>();
    second->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Edit));
    navigation->pushViewController(second, false);
    // This controller is never put in the window, so its layout is asked for by hand before the
    // tree is walked.
    navigation->view()->layoutIfNeeded();
    expectEveryViewKnowsItsSuperview(*navigation->view());
}

TEST_F(AdBrowser, BackAndForwardFollowTheWebViewsHistory) {
    // A second page makes the help page the entry to go back to, which should enable Back but not
    // yet Forward.
    browser->webView()->loadRequest({catalogue.baseUrl() + "/termsm.php"});
    ASSERT_TRUE(settled());
    EXPECT_TRUE(browser->backItem()->isEnabled());
    EXPECT_FALSE(browser->forwardItem()->isEnabled());

    // Going back to the first entry must swap the two states: nothing behind, one page ahead.
    tap(browser->backItem());
    ASSERT_TRUE(settled());
    EXPECT_EQ(browser->webView()->title(), "Tovix Help");
    EXPECT_FALSE(browser->backItem()->isEnabled());
    EXPECT_TRUE(browser->forwardItem()->isEnabled());

    tap(browser->forwardItem());
    ASSERT_TRUE(settled());
    EXPECT_EQ(browser->webView()->title(), "Tovix Terms of Use");
}

TEST_F(AdBrowser, ActionHandsThePagesAddressToTheSystem) {
    TemporaryFolder folder;
    const auto script = folder / "open", output = folder / "opened";
    // The script writes its argument to "opened.part" and renames it when done. The wait below
    // looks only for "opened", so it cannot find a file that is still half written.
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > \"" << output.string() << ".part\" && mv \"" << output.string()
                          << ".part\" \"" << output.string() << "\"\n";
    // A file made by a stream has no execute permission, and the script needs it to be run as a
    // command.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ui::Application::sharedApplication()->setOpenCommand(script.string());

    tap(browser->actionItem());
    ASSERT_TRUE(loop.runUntil([&] { return std::filesystem::exists(output); }, 10));
    std::stringstream opened;
    opened << std::ifstream(output).rdbuf();
    // The newline at the end comes from echo, not from the address.
    EXPECT_EQ(opened.str(), catalogue.baseUrl() + "/Tovix.php\n");
    EXPECT_EQ(root->presentedViewController(), browser) << "the browser stays";
}

}  // namespace
