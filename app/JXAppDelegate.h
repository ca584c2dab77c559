#pragma once

#include "app/AdConfiguration.h"
#include "shell/Settings.h"
#include "platform/core/Device.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/ui/ApplicationDelegate.h"

#include <memory>
#include <string>

class JXViewController;
class VQExploreViewController;
class VQFavViewController;

// The application's delegate. At launch it keeps the device awake, starts the analytics session, sends
// the remote advertising configuration request (whose outcome starts the advertising SDK) and builds the
// window with the four tabs and their look, and presents the terms screen over them until the terms are
// accepted. Leaving the foreground or terminating saves the favourites; entering the foreground and
// becoming active do nothing. It lives as long as the process, and so does everything it holds; the four
// navigation controllers belong to the tab-bar controller.
class JXAppDelegate : public ui::ApplicationDelegate,
                      public net::HttpRequestDelegate,
                      public std::enable_shared_from_this<JXAppDelegate> {
public:
    static constexpr const char* kPhoneInterfaceFile = "JXViewController_iPhone";
    static constexpr const char* kTabletInterfaceFile = "JXViewController_iPad";

    explicit JXAppDelegate(const Settings& settings = Settings::current(),
                           AdConfiguration::RandomSource random = AdConfiguration::systemRandom());

    // The interface file of the feed and favourites screens: the phone's on a phone, the tablet's on every
    // other idiom.
    static const char* interfaceFileFor(core::Device::Idiom idiom);

    // Run it on a delegate held by a shared_ptr: the configuration request holds its delegate weakly.
    bool didFinishLaunchingWithOptions(ui::Application& application, const core::Value& launchOptions) override;

    // The configuration request's two outcomes.
    void requestFinished(net::HttpRequest& request) override;
    void requestFailed(net::HttpRequest& request) override;

    void applicationWillResignActive(ui::Application& application) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;

    const std::shared_ptr<ui::Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }
    const std::shared_ptr<JXViewController>& viewController() const { return viewController_; }
    void setViewController(std::shared_ptr<JXViewController> controller) { viewController_ = std::move(controller); }
    const std::shared_ptr<ui::TabBarController>& tabbar() const { return tabbar_; }
    void setTabbar(std::shared_ptr<ui::TabBarController> tabbar) { tabbar_ = std::move(tabbar); }
    const std::shared_ptr<VQExploreViewController>& exploreViewController() const { return exploreViewController_; }
    void setExploreViewController(std::shared_ptr<VQExploreViewController> controller) {
        exploreViewController_ = std::move(controller);
    }
    const std::shared_ptr<VQFavViewController>& favViewController() const { return favViewController_; }
    void setFavViewController(std::shared_ptr<VQFavViewController> controller) {
        favViewController_ = std::move(controller);
    }

private:
    static bool termsAccepted();
    void presentTerms(ui::NavigationController& presenter);

    std::string analyticsKey_;
    AdConfiguration adConfiguration_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<JXViewController> viewController_;
    std::shared_ptr<ui::TabBarController> tabbar_;
    std::shared_ptr<VQExploreViewController> exploreViewController_;
    std::shared_ptr<VQFavViewController> favViewController_;
};
