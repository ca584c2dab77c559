#pragma once

// Feed screens in a window with a tab-bar controller and a navigation controller around them, the
// demo catalogue server on a free port of 127.0.0.1 behind the settings, the manual clock; the home, the
// favourites and the flags are fresh for every case (FreshProcess).

#include "shell/Flags.h"
#include "shell/Settings.h"
#include "catalogue/JXCollectionView.h"
#include "catalogue/JXViewController.h"
#include "platform/kit/PullToRefreshHeader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Logs what the grid asks of the screen's heights and when the fetcher resets it.
class LoggingFeedScreen : public JXViewController {
public:
    using JXViewController::JXViewController;
    std::vector<long> heightsAsked;
    std::vector<unsigned char> barsHiddenAtReset;

    float heightForViewAtIndex(long index) override {
        heightsAsked.push_back(index);
        return JXViewController::heightForViewAtIndex(index);
    }
    void didReset(kit::PageFetcher& fetcher) override {
        barsHiddenAtReset.push_back(barsHidden);
        JXViewController::didReset(fetcher);
    }
};

class FeedScreenTest : public UiTest {
protected:
    static constexpr core::TimeInterval kBound = 10;  // generous: the sanitizer build is slow
    static constexpr const char* kPhoneFile = "JXViewController_iPhone";

    catalogue_server::CatalogueServer server;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<LoggingFeedScreen> screen;

    void SetUp() override {
        UiTest::SetUp();
        server.start(0);
        Settings::current().catalogueBaseURL = server.baseUrl();
    }

    void TearDown() override {
        ui::View::finishAllAnimations();
        window.reset();
        tabs.reset();
        nav.reset();
        screen.reset();
        UiTest::TearDown();
        server.stop();
    }

    // The main feed (or `sourceURL`'s feed) as the root of the first of two tabs, on screen.
    void show(const std::string& sourceURL = {}) {
        screen = sourceURL.empty() ? std::make_shared<LoggingFeedScreen>(kPhoneFile)
                                   : std::make_shared<LoggingFeedScreen>(kPhoneFile, sourceURL);
        nav = std::make_shared<ui::NavigationController>(screen);
        tabs = std::make_shared<ui::TabBarController>();
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
        window->setRootViewController(tabs);
        tabs->setViewControllers({nav, std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>())});
        window->makeKeyAndVisible();
        // No time passes: the first page's answer is still to be taken.
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
    }

    JXCollectionView& grid() { return *screen->collectionView(); }
    kit::PullToRefreshHeader& header() {
        return dynamic_cast<kit::PullToRefreshHeader&>(*grid().viewWithTag(JXViewController::kRefreshHeaderTag));
    }
    // The feed requests the server saw, in order (thumbnails left out).
    std::vector<std::string> requests() {
        std::vector<std::string> pages;
        for (auto& target : server.requestLog().targets())
            if (target.find("q=paged") != std::string::npos) pages.push_back(target);
        return pages;
    }
    std::size_t pageRequests() { return requests().size(); }

    // Until the fetcher's request has ended; then the delayed end of the header and the animations.
    bool waitForPage() {
        const bool ended = loop.runUntil(
            [&] { return screen->vqPaginator()->requestStatus() != kit::PageFetcher::RequestStatus::UnderWay; },
            kBound);
        settle();
        return ended;
    }
    void settle() {
        advance(1);
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
    }

    // A drag that ends with the bottom of the grid `beyond` points past the end of the content.
    void dragEndingAtEnd(float beyond) {
        JXCollectionView& g = grid();
        const float y = g.contentSize().height - g.bounds().height() + g.contentInset().bottom + beyond;
        g.setContentOffset({0, y});
        g.beginDrag({160, 300});
        g.endDrag({0, 0});
    }
    // A drag whose finger moves by `dy` (up for a negative value) from the offset `from`.
    void drag(float from, float dy, bool lift = true) {
        JXCollectionView& g = grid();
        g.setContentOffset({0, from});
        g.beginDrag({160, 300});
        g.dragTo({160, 300 + dy});
        if (lift) g.endDrag({0, 0});
    }
    bool tabBarShown() {
        return tabs->tabBar()->frame().maxY() <= tabs->view()->bounds().height() &&
               tabs->tabBar()->frame().height() > 0;
    }
    void tap(ui::Point p) {
        window->handleTouch(1, ui::TouchPhase::Began, p);
        window->handleTouch(1, ui::TouchPhase::Ended, p);
    }
};
