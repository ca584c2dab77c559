/*
 * Assembles the application at launch and connects its later events to the objects that handle
 * them. didFinishLaunchingWithOptions installs the process-wide extensions first, then starts the
 * services, builds the window and tabs, and shows the terms last. The advertising request is
 * answered later, through requestFinished or requestFailed, which both pass on to the
 * AdConfiguration held here. The three leaving events share one action, saving the favourites.
 */
#include "app/JXAppDelegate.h"

#include "app/KSTTermsView.h"
#include "shell/QXNavigationController.h"
#include "shell/UINavigationBarCategory.h"
#include "shell/UITabBarControllerHidable.h"
#include "catalogue/JXViewController.h"
#include "catalogue/VQExploreViewController.h"
#include "catalogue/VQFavViewController.h"
#include "catalogue/VQFavorites.h"
#include "downloads/DlMan.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpRequest.h"
#include "platform/sdk/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/Window.h"
#include "platform/web/WebViewInterfaceClass.h"

namespace {

// A tab: the navigation controller, then its tab item's unselected and selected images.
template <typename Navigation>
std::shared_ptr<ui::NavigationController> makeTab(std::shared_ptr<ui::ViewController> root, const char* image,
                                                  const char* selectedImage) {
    // Navigation picks the controller class: explore and favourites use QXNavigationController,
    // the other two tabs the plain one. The result is returned as the common base, so all four fit
    // in one list.
    auto navigation = std::make_shared<Navigation>(std::move(root));
    navigation->tabBarItem()->setUnselectedImage(ui::Image::named(image));
    navigation->tabBarItem()->setSelectedImage(ui::Image::named(selectedImage));
    return navigation;
}

}  // namespace

JXAppDelegate::JXAppDelegate(const Settings& settings, AdConfiguration::RandomSource random)
    : analyticsKey_(settings.analyticsKey), adConfiguration_(settings, std::move(random)) {}

const char* JXAppDelegate::interfaceFileFor(core::Device::Idiom idiom) {
    return idiom == core::Device::Idiom::Phone ? kPhoneInterfaceFile : kTabletInterfaceFile;
}

bool JXAppDelegate::didFinishLaunchingWithOptions(ui::Application& application, const core::Value&) {
    // The bar extensions act on every bar and tab-bar controller of the process, so they are in place
    // before any exists.
    UINavigationBarCategory::install();
    UITabBarControllerHidable::install();
    // The terms screen's interface file holds a web view.
    web::WebViewInterfaceClass::registerClass();

    application.setIdleTimerDisabled(true);
    sdk::Analytics::startSession(analyticsKey_);
    // The returned request is not kept here. If no shared_ptr owned this object, weak_from_this
    // would be empty and neither callback could arrive to start the advertising SDK.
    adConfiguration_.sendRequest(weak_from_this());

    // main applies --device before the launch, so the interface files chosen here follow it.
    const core::Device& device = core::Device::current();
    const auto screen = device.mainScreenBounds();
    window_ = std::make_shared<ui::Window>(ui::Rect(0, 0, float(screen.width), float(screen.height)));
    viewController_ = std::make_shared<JXViewController>(interfaceFileFor(device.userInterfaceIdiom()));
    favViewController_ = std::make_shared<VQFavViewController>(interfaceFileFor(device.userInterfaceIdiom()));
    exploreViewController_ = std::make_shared<VQExploreViewController>(ui::TableViewStyle::Plain);
    tabbar_ = std::make_shared<ui::TabBarController>();
    window_->setRootViewController(tabbar_);

    auto feed = makeTab<ui::NavigationController>(viewController_, "home.png", "home-selected.png");
    auto explore = makeTab<QXNavigationController>(exploreViewController_, "search.png", "search-selected.png");
    auto favorites = makeTab<QXNavigationController>(favViewController_, "favorites.png", "favorites-selected.png");
    // The download manager's first use: it sets itself up here, before the window is shown.
    auto downloads = makeTab<ui::NavigationController>(DlMan::sharedInstance(), "downloads-new.png",
                                                       "downloads-selected.png");

    const std::shared_ptr<ui::TabBar>& tabBar = tabbar_->tabBar();
    const ui::Color tabBarBackground = ui::Color::patternImageNamed("tabbar_background.png");
    tabBar->setTintColor(tabBarBackground);
    tabBar->setBackgroundColor(tabBarBackground);
    // Must come before the loop below, which walks the controllers set here to style their tab
    // items.
    tabbar_->setViewControllers({feed, explore, favorites, downloads});
    tabBar->setSelectedImageTintColor(ui::Color::patternImageNamed("tabbar_selected.png"));
    // Tab items here always take title text attributes.
    ui::TextAttributes highlighted;
    highlighted.font = ui::Font::named("HelveticaNeue", 14);
    highlighted.textColor = ui::Color::blackColor();
    for (const auto& controller : tabbar_->viewControllers())
        controller->tabBarItem()->setTitleTextAttributes(highlighted, ui::ControlState::Highlighted);

    window_->setBackgroundColor(ui::Color::patternImageNamed("BackgroundPattern.png"));
    window_->makeKeyAndVisible();

    // Comes last, once the tab frame is the window's root and the window is visible, because the
    // modal screen is presented from the feed's navigation controller inside that frame.
    if (!termsAccepted()) presentTerms(*feed);
    return true;
}

bool JXAppDelegate::termsAccepted() {
    // KSTTermsView writes this key: accept stores true and exit stores false, so a stored refusal
    // brings the terms up again.
    return core::UserDefaults::standard().boolForKey(KSTTermsView::kAcceptedPermissionsKey);
}

void JXAppDelegate::presentTerms(ui::NavigationController& presenter) {
    presenter.presentModalViewController(std::make_shared<KSTTermsView>(), true);
}

void JXAppDelegate::requestFinished(net::HttpRequest& request) {
    // A finished request may still carry an unusable body; identifierFor then falls back by
    // itself, so both callbacks end with the SDK started. The returned identifier is not needed
    // here.
    adConfiguration_.configurationArrived(request.responseData());
}

void JXAppDelegate::requestFailed(net::HttpRequest&) { adConfiguration_.configurationFailed(); }

// Resigning, entering the background and terminating each save, so one departure can write the
// favourites more than once. Termination is also what the window's close handler, a script's quit
// and SIGINT or SIGTERM lead to in runTovix.
void JXAppDelegate::applicationWillResignActive(ui::Application&) { VQFavorites::sharedInstance()->saveFavorites(); }

void JXAppDelegate::applicationDidEnterBackground(ui::Application&) { VQFavorites::sharedInstance()->saveFavorites(); }

void JXAppDelegate::applicationWillTerminate(ui::Application&) { VQFavorites::sharedInstance()->saveFavorites(); }
