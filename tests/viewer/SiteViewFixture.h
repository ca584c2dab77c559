#pragma once

// A viewer pushed on the first tab's navigation controller in a phone window, the demo catalogue server on
// a free port of 127.0.0.1, the manual clock; fresh process state for every case (FreshProcess).

#include "shell/Settings.h"
#include "viewer/siteView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "tests/ui/UiTest.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Keeps what "Download" hands on instead of starting a transfer.
class RecordingSiteView : public siteView {
public:
    using siteView::siteView;
    std::vector<std::pair<std::string, std::string>> downloads;

protected:
    void startDownload(const std::string& address, const std::string& name) override {
        downloads.emplace_back(address, name);
    }
};

class SiteViewTest : public UiTest {
protected:
    static constexpr core::TimeInterval kBound = 10;
    static constexpr const char* kFileHost = "files.example";

    catalogue_server::CatalogueServer server;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<RecordingSiteView> viewer;

    void SetUp() override {
        UiTest::SetUp();
        server.start(0);
        Settings::current().catalogueBaseURL = server.baseUrl();
        Settings::current().fileHostName = kFileHost;
    }

    void TearDown() override {
        ui::View::finishAllAnimations();
        viewer.reset();
        window.reset();
        tabs.reset();
        nav.reset();
        UiTest::TearDown();
        server.stop();
    }

    std::string page(const std::string& vid) const { return server.baseUrl() + "/scripts/viewVid.php?q=" + vid; }

    // A viewer of `address` pushed over a plain root on the first of two tabs, on screen.
    void open(const std::string& address) {
        nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        tabs = std::make_shared<ui::TabBarController>();
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
        window->setRootViewController(tabs);
        tabs->setViewControllers({nav, std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>())});
        window->makeKeyAndVisible();
        viewer = std::make_shared<RecordingSiteView>(address);
        nav->pushViewController(viewer, false);
        settle();
    }
    void openPage() { open(page("1001")); }

    // Until the web view shows a page at `address` and loads nothing more.
    bool waitForPage(const std::string& address) {
        return loop.runUntil(
            [&] { return viewer->theWeb()->request().url == address && !viewer->theWeb()->isLoading(); }, kBound);
    }
    void settle() {
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
    }

    // The sheet the viewer shows, or none.
    std::shared_ptr<ui::ActionSheet> sheet() const {
        for (const auto& subview : viewer->view()->subviews())
            if (auto found = std::dynamic_pointer_cast<ui::ActionSheet>(subview)) return found;
        return nullptr;
    }
    std::vector<std::string> sheetButtons() const {
        std::vector<std::string> titles;
        if (auto s = sheet())
            for (int i = 0; i < s->numberOfButtons(); ++i) titles.push_back(s->buttonTitleAtIndex(i));
        return titles;
    }
    // Taps the sheet's button of that title as a user would.
    void tapSheetButton(const std::string& title) {
        auto s = sheet();
        ASSERT_TRUE(s);
        for (int i = 0; i < s->numberOfButtons(); ++i) {
            if (s->buttonTitleAtIndex(i) != title) continue;
            auto button = s->buttonAtIndex(i);
            ASSERT_TRUE(button);
            const ui::Rect f = button->frame();
            const ui::Point p = button->superview()->convertPointTo({f.midX(), f.midY()}, nullptr);
            tap(p);
            settle();
            return;
        }
        FAIL() << "no button " << title;
    }
    void tap(ui::Point p) {
        window->handleTouch(1, ui::TouchPhase::Began, p);
        window->handleTouch(1, ui::TouchPhase::Ended, p);
    }
    bool tabBarShown() const {
        return tabs->tabBar()->frame().maxY() <= tabs->view()->bounds().height() && tabs->tabBar()->frame().height() > 0;
    }
};
