/*
 * Sets up a key window with a plain root screen for each test, then shows photos in a real browser
 * wrapped in a navigation controller. open() needs what SetUp() made: it presents from root, steps
 * the animations through driver and returns once the first loads have settled. After that a test
 * reads pages through page(), sends touches through driver and moves time with advance().
 */
#pragma once

// A phone window whose root screen presents the photo viewer as the downloads screen does.

#include "PhotoTestSupport.h"

#include "downloads/KYPhotoBrowser.h"
#include "downloads/ZoomingScrollView.h"
#include "downloads/UIImageViewTap.h"
#include "platform/core/Device.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/ui/UiTest.h"

#include <memory>
#include <vector>

namespace phototest {

class PhotoViewerTest : public UiTest {
protected:
    TemporaryFolder folder{"viewer"};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<KYPhotoBrowser> browser;
    std::unique_ptr<ui::TestDriver> driver;

    // Can run more than once in a test: loops over screen scales call SetUp() and TearDown() for
    // each round. Window, root and driver are replaced here, but browser is not, so those loops
    // reset it themselves.
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::TestDriver>(window, 1);
    }
    void TearDown() override {
        // Stays null in a test that never calls open(). The pending hiding is cancelled while the
        // base fixture is still up, so the base teardown comes last.
        if (browser) browser->cancelControlHiding();
        UiTest::TearDown();
    }

    ui::Application& application() { return *ui::Application::sharedApplication(); }

    // `count` photo files of w by h in the folder, named 0.png, 1.png, ...
    std::vector<std::shared_ptr<KYPhoto>> filePhotos(int count, int w = 640, int h = 480) {
        std::vector<std::shared_ptr<KYPhoto>> photos;
        for (int i = 0; i < count; ++i)
            photos.push_back(KYPhoto::photoWithFilePath(writePng(folder / (std::to_string(i) + ".png"), w, h)));
        return photos;
    }

    // The caller's four steps, then the presentation's slide and the first loads.
    void open(std::vector<std::shared_ptr<KYPhoto>> photos, std::size_t index) {
        browser = KYPhotoBrowser::create(std::move(photos));
        browser->setInitialPageIndex(index);
        navigation = std::make_shared<ui::NavigationController>(browser);
        ASSERT_TRUE(root->presentModalViewController(navigation, true));
        browser->jumpToPageAtIndex(index);
        // Goes 0.05 past the slide's duration, so the transition is over and not just at its
        // boundary.
        advance(ui::ViewController::kModalTransitionDuration + 0.05);
        driver->finishAnimations();
        waitForLoads();
    }

    // Until no photo is loading any more.
    void waitForLoads() {
        // A failed assertion leaves only this function, so a caller carries on after a timeout
        // with the failure recorded.
        ASSERT_TRUE(loop.runUntil(
            [&] {
                for (auto& photo : browser->photos())
                    if (photo->workingInBackground()) return false;
                return true;
            },
            10));
        loop.runPending();
    }

    std::shared_ptr<ZoomingScrollView> page(std::size_t index) const { return browser->pageDisplayedAtIndex(index); }
    // Judges the controls by the status bar alone.
    bool controlsShown() { return !application().isStatusBarHidden(); }
};

}  // namespace phototest
