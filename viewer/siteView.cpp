/*
 * Shows one web page and takes its media links out of it, into a download, a movie player or the
 * system. viewDidLoad makes the views, the first viewWillAppear starts the load, and
 * webViewDidFinishLoad reveals the page. A refused link waits in string_ until
 * clickedButtonAtIndex acts on it and clears it. theMovieView_ is set while a playback is on; the
 * two repeating rectangle checks read it and stop themselves once it is null. Showing_ tells
 * whether the banner stands in for the navigation bar, and the appearance methods set the bar by
 * it.
 */
#include "viewer/siteView.h"

#include "downloads/DlMan.h"
#include "shell/BackButton.h"
#include "shell/FilePlayer.h"
#include "shell/Settings.h"
#include "shell/UITabBarControllerHidable.h"
#include "viewer/EQSegmentedControl.h"
#include "viewer/LinkClassification.h"
#include "viewer/PlayerControls.h"
#include "viewer/SiteAddress.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerNotifications.h"
#include "platform/media/MoviePlayerView.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/net/UrlResponse.h"
#include "platform/sdk/AdView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/web/WebView.h"

#include <cmath>

namespace {

namespace Autoresizing = ui::Autoresizing;
using ui::ControlEvent;
using ui::ControlState;

// A model without "iPad" in its name gets the phone sizes in buildBannerContainer.
bool isTablet() { return LinkClassification::contains(core::Device::current().model(), "iPad"); }

// Both containers' close buttons: custom, on the stretchable "closebox.png".
std::shared_ptr<ui::Button> closeButton(const ui::Rect& frame, int cap) {
    auto button = ui::Button::create(frame);
    // Without the image the button has no background but keeps its frame and can still be given an
    // action.
    if (auto image = ui::Image::named("closebox.png"))
        button->setBackgroundImage(image->stretchable(cap, cap), ControlState::Normal);
    return button;
}

}  // namespace

// Only stores state. self() rests on shared_from_this, which throws until a shared_ptr owns the
// object, so whatever hands out the viewer waits for viewDidLoad or later.
siteView::siteView(std::string_view address) : theNewSiteURL_(SiteAddress::fixUp(address)) {
    newSite_ = true;
    adShown_ = false;
}

// self() is out of reach here, as no shared owner is left. The web view and the ads are null if
// the view never loaded or was unloaded, hence the tests.
siteView::~siteView() {
    core::NotificationCenter::defaultCenter().removeObserver(this);
    if (theWeb_) {
        theWeb_->setDelegate({});
        theWeb_->scrollView()->setDelegate({});
        theWeb_->stopLoading();
    }
    for (const auto& ad : {bannerAdView_, rectangleAdView_}) {
        if (!ad) continue;
        ad->cancelAd();
        ad->setDelegate({});
    }
}

std::shared_ptr<siteView> siteView::self() { return std::static_pointer_cast<siteView>(shared_from_this()); }

// --- view life cycle

void siteView::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    // The observer holds the viewer weakly: a strong hold would keep it alive in the notification
    // center, and the destructor that removes the observer would never run.
    std::weak_ptr<siteView> weak = me;
    core::NotificationCenter::defaultCenter().addObserver(this, media::MoviePlayerNotifications::playbackDidFinish,
                                                          [weak](const core::Notification& notification) {
                                                              if (auto viewer = weak.lock()) viewer->moviePlayBackDidFinish(notification);
                                                          });
    const auto& root = view();
    root->setBackgroundColor(ui::Color::patternImageNamed("bg_img.png"));

    // An outlet of another type casts to null, so the fallbacks below cover that case as well.
    theWeb_ = std::dynamic_pointer_cast<web::WebView>(outlet("theWeb"));
    loadingPage_ = std::dynamic_pointer_cast<ui::ActivityIndicator>(outlet("loadingPage"));
    if (!theWeb_) {
        // Without its interface file the viewer still shows the page over its whole view.
        theWeb_ = web::WebView::create(root->bounds());
        theWeb_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        root->addSubview(theWeb_);
    }
    if (!loadingPage_) {
        loadingPage_ = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::WhiteLarge);
        root->addSubview(loadingPage_);
    }
    theWeb_->setScalesPageToFit(true);
    theWeb_->setAllowsInlineMediaPlayback(true);
    theWeb_->setDelegate(std::weak_ptr<web::WebViewDelegate>(me));
    theWeb_->scrollView()->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(me));

    buildSegmentedControl();
    buildRectangleContainer();
    // Inserts its container below theWeb_, so the web view must already be in the root view.
    buildBannerContainer();
    navigationItem()->setLeftBarButtonItem(BackButton::item(navigationController()));
}

void siteView::buildSegmentedControl() {
    // The order of the images fixes the indexes that pickOne reads: 0 goes back, 1 goes forward.
    segmentedControl_ = EQSegmentedControl::create({ui::Image::named("25-circle-west.png"),
                                                    ui::Image::named("21-circle-east.png")});
    segmentedControl_->setSegmentedControlStyle(ui::SegmentedControl::Style::Bar);
    const ui::Color pattern = ui::Color::patternImageNamed("navbar_background.png");
    segmentedControl_->setTintColor(pattern);
    segmentedControl_->setBackgroundColor(pattern);
    segmentedControl_->setBackgroundImage(ui::Image::named("button.png"), ControlState::Normal, ui::BarMetrics::Default);
    segmentedControl_->setDividerImage(ui::Image::named("SegmentedControlDivider.png"), ControlState::Normal,
                                       ControlState::Normal, ui::BarMetrics::Default);
    segmentedControl_->addTarget(self(), &siteView::pickOne, ControlEvent::ValueChanged);
    navigationItem()->setTitleView(segmentedControl_);
}

void siteView::buildRectangleContainer() {
    // This frame is provisional: play() moves the container into the player's overlay and places
    // it by the overlay's size.
    adView_ = ui::View::create({10, 115, 300, 250});
    adView_->setAutoresizingMask(Autoresizing::FlexibleRightMargin | Autoresizing::FlexibleBottomMargin);
    // By this tag checkAdsStatus and checkControls find out whether the container sits in the
    // player's overlay.
    adView_->setTag(kRectangleContainerTag);
    rectangleAdView_ = sdk::AdView::create(sdk::AdView::Kind::Rectangle300x250, {0, 0, 300, 250});
    rectangleAdView_->setDelegate(std::weak_ptr<sdk::AdViewDelegate>(self()));
    adView_->addSubview(rectangleAdView_);
    auto close = closeButton({128, 0, 44, 44}, 44);
    close->setExclusiveTouch(true);
    close->addTarget(self(), &siteView::removeRect, ControlEvent::TouchUpInside);
    // Added after the ad, so it lies on top of it and gets the touch.
    adView_->addSubview(close);
    // No playback is on yet; play() resumes the refresh.
    rectangleAdView_->pauseRefresh();
}

void siteView::buildBannerContainer() {
    const bool tablet = isTablet();
    // On a tablet the container holds the ad and the close button side by side: 728 + 40 = 768.
    mainAdView_ = ui::View::create(tablet ? ui::Rect(0, 0, 768, 90) : ui::Rect(0, 0, 320, 50));
    mainAdView_->setBackgroundColor(ui::Color::clear());
    bannerAdView_ = tablet ? sdk::AdView::create(sdk::AdView::Kind::Banner728x90, {0, 0, 728, 90})
                           : sdk::AdView::create(sdk::AdView::Kind::Banner320x50, {0, 0, 320, 50});
    bannerAdView_->setDelegate(std::weak_ptr<sdk::AdViewDelegate>(self()));
    bannerAdView_->setViewControllerForPresentingModalView(weak_from_this());
    bannerAdView_->setRefreshInterval(kBannerRefreshInterval);
    mainAdView_->addSubview(bannerAdView_);
    adCloseButton_ = tablet ? closeButton({728, 20, 40, 40}, 40) : closeButton({290, 7.5f, 40, 40}, 35);
    adCloseButton_->addTarget(self(), &siteView::closeAd, ControlEvent::TouchUpInside);
    mainAdView_->addSubview(adCloseButton_);
    // Below the page, which covers it until an ad has loaded.
    view()->insertSubviewBelow(mainAdView_, theWeb_.get());
}

// Visibility and touches change together here. closeAd differs: it turns off the touches alone and
// leaves the container shown behind the page.
void siteView::setBannerContainerShown(bool shown) {
    mainAdView_->setHidden(!shown);
    mainAdView_->setUserInteractionEnabled(shown);
}

void siteView::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    const ui::Rect bounds = view()->bounds();
    const ui::Rect indicator = loadingPage_->frame();
    // Centres a square of kIndicatorSide but keeps the indicator's own size. Bounds of 320 by 480
    // give the origin (320 - 40) / 2 = 140 and (480 - 40) / 2 = 220.
    loadingPage_->setFrame({(bounds.width() - kIndicatorSide) / 2, (bounds.height() - kIndicatorSide) / 2,
                            indicator.width(), indicator.height()});
    // True for the first appearance only, so coming back from the movie player does not load the
    // start page over the one being read. Page and banner container stay hidden until a load
    // finishes.
    if (newSite_) {
        theWeb_->loadRequest(net::UrlRequest{.url = theNewSiteURL_});
        theWeb_->setHidden(true);
        setBannerContainerShown(false);
        newSite_ = false;
        loadingPage_->startAnimating();
    }
    auto navigation = navigationController();
    if (!navigation) return;
    // With the banner up the bar is left alone here, and viewDidAppear hides it.
    if (!Showing_) navigation->setNavigationBarHidden(false, false);
    navigation->setToolbarHidden(true, false);
}

void siteView::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Undoes the pause made in viewWillDisappear. The rectangle is left to play() and the playback
    // checks.
    bannerAdView_->resumeRefresh();
    auto navigation = navigationController();
    if (Showing_) {
        if (navigation) navigation->setNavigationBarHidden(true, false);
        setBannerContainerShown(true);
    }
    if (!navigation) return;
    navigation->setToolbarHidden(true, false);
    auto me = self();
    const auto& bar = navigation->navigationBar();
    struct Swipe {
        unsigned direction;
        void (siteView::*action)(ui::GestureRecognizer&);
    };
    using Direction = ui::SwipeGestureRecognizer::Direction;
    // Up and down both reload. Each appearance adds a fresh set of recognizers, so they would pile
    // up if viewWillDisappear did not empty the bar.
    for (const Swipe& swipe : {Swipe{Direction::Left, &siteView::didSwipedLeft},
                               Swipe{Direction::Right, &siteView::didSwipedRight},
                               Swipe{Direction::Up, &siteView::didSwipedRefresh},
                               Swipe{Direction::Down, &siteView::didSwipedRefresh}}) {
        auto recognizer = std::make_shared<ui::SwipeGestureRecognizer>();
        recognizer->setDirection(swipe.direction);
        recognizer->addTarget(me, swipe.action);
        bar->addGestureRecognizer(recognizer);
    }
}

void siteView::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (bannerAdView_) bannerAdView_->pauseRefresh();
    if (rectangleAdView_) rectangleAdView_->pauseRefresh();
    // The bar belongs to the navigation controller and serves its other screens too; swipes left
    // on it would go on driving this viewer's page from there.
    if (auto navigation = navigationController()) {
        const auto& bar = navigation->navigationBar();
        while (!bar->gestureRecognizers().empty()) bar->removeGestureRecognizer(bar->gestureRecognizers().back().get());
    }
}

// Walks over pointers to the members, so that reset() empties the members themselves and not
// copies of them.
void siteView::dropAdViews() {
    for (auto* ad : {&bannerAdView_, &rectangleAdView_}) {
        if (!*ad) continue;
        (*ad)->cancelAd();
        (*ad)->setDelegate({});
        ad->reset();
    }
}

// A playback may still be on, so theMovieView_ and the timers stay. The checks and
// moviePlayBackDidFinish cope with the null adView_ and rectangleAdView_ left here.
void siteView::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    dropAdViews();
    if (theWeb_) {
        // Both delegates go before stopLoading, so whatever the stop reports no longer reaches a
        // viewer that is giving up its views.
        theWeb_->setDelegate({});
        theWeb_->scrollView()->setDelegate({});
        theWeb_->stopLoading();
    }
    theWeb_.reset();
    loadingPage_.reset();
    mainAdView_.reset();
    adCloseButton_.reset();
    adView_.reset();
    segmentedControl_.reset();
}

// --- page loads

void siteView::webViewDidStartLoad(web::WebView&) {
    ui::Application::sharedApplication()->setNetworkActivityIndicatorVisible(true);
}

// Runs at the end of each load, not just the first. The banner container becomes visible too, but
// lies below the page until showBanner raises it.
void siteView::webViewDidFinishLoad(web::WebView&) {
    ui::Application::sharedApplication()->setNetworkActivityIndicatorVisible(false);
    theWeb_->setHidden(false);
    setBannerContainerShown(true);
    loadingPage_->stopAnimating();
}

bool siteView::shouldStartLoadWithRequest(web::WebView&, const net::UrlRequest& request, web::WebViewNavigationType) {
    using Verdict = LinkClassification::Verdict;
    // Returning false drops the navigation and keeps the current page. For the two offers the link
    // is first stored in string_, because the sheet answers later, through clickedButtonAtIndex.
    // The file host name is read from the settings at each call, so a change there counts from the
    // next link on.
    switch (LinkClassification::classify(request.url, Settings::current().fileHostName)) {
        case Verdict::Load: return true;
        case Verdict::Refuse: return false;
        case Verdict::OfferWithoutPlay:
            string_ = request.url;
            playableAlert(false);
            return false;
        case Verdict::OfferWithPlay:
            string_ = request.url;
            playableAlert(true);
            return false;
    }
    // Only a verdict without a case above gets here, and it loads.
    return true;
}

// --- the link sheet

void siteView::playableAlert(bool playable) {
    // The open title is third in one list and second in the other, which is why
    // clickedButtonAtIndex goes by title and not by index.
    std::vector<std::string> buttons = playable ? std::vector<std::string>{kDownloadTitle, kPlayTitle, kOpenTitle}
                                                : std::vector<std::string>{kDownloadTitle, kOpenTitle};
    auto sheet = ui::ActionSheet::create(kSheetTitle, std::weak_ptr<ui::ActionSheetDelegate>(self()),
                                         ui::StringTable::localizedString("Cancel", ""), std::nullopt,
                                         std::move(buttons));
    sheet->setActionSheetStyle(ui::ActionSheet::Style::BlackTranslucent);
    sheet->showInView(view());
}

void siteView::clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // Keeps the members valid to the last line, even if an action lets go of the viewer's last
    // other owner.
    auto keepAlive = self();
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
    if (title == kDownloadTitle) {
        // This response is put together from the link alone and serves only to derive a file name
        // for the download.
        const auto response = net::UrlResponse::withUrl(string_, kDownloadMimeType, net::UrlResponse::kUnknownLength,
                                                         std::nullopt);
        startDownload(string_, response.suggestedFilename());
    } else if (title == kPlayTitle) {
        play();
    } else if (title == kOpenTitle) {
        ui::Application::sharedApplication()->openURL(string_);
    }
    // Reached on every path: a title that matches none of the three, such as that of the cancel
    // button, just drops the link.
    string_.clear();
}

void siteView::startDownload(const std::string& address, const std::string& name) {
    DlMan::sharedInstance()->addDownload(address, name);
}

// Needs the link in string_ and clears it at the end. The order counts: an earlier player is
// released before the new one is made, and the rectangle container enters the overlay before the
// presentation. Its frame is set after the presentation, from the size the overlay has by then.
void siteView::play() {
    auto keepAlive = self();
    if (theWeb_) theWeb_->stopLoading();
    theMovieView_.reset();
    theMovieView_ = makeFilePlayerViewController(string_);

    // Null when no controls overlay is found. The container then stays out of the player, and the
    // sizes below count as 0.
    const auto overlay = overlayView();
    if (overlay && adView_) {
        overlay->addSubview(adView_);
        overlay->bringSubviewToFront(adView_.get());
    }
    if (adView_) adView_->setExclusiveTouch(true);
    // The viewer's disappearance during the presentation pauses both ads; the rectangle resumes below.
    media::presentMoviePlayerViewControllerAnimated(*this, theMovieView_);
    const float overlayWidth = overlay ? overlay->bounds().width() : 0;
    const float overlayHeight = overlay ? overlay->frame().height() : 0;
    if (adView_) {
        // Centred across the overlay: a width of 480 gives x = (480 - 300) / 2 = 90.
        adView_->setFrame({(overlayWidth - kRectWidth) / 2, (overlayHeight - kRectWidth) / 1.5f, kRectWidth, kRectHeight});
        adView_->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin |
                                     Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
    }
    if (rectangleAdView_) rectangleAdView_->resumeRefresh();
    startControlsTimer();
    string_.clear();
}

// --- playback and the rectangle ad

std::shared_ptr<ui::View> siteView::overlayView() const {
    return theMovieView_ ? PlayerControls::overlayOf(theMovieView_->moviePlayer()->view()) : nullptr;
}

// An invalidated timer counts as gone, even while something still holds it.
std::shared_ptr<core::Timer> siteView::rectStatusTimer() const {
    auto timer = rectStatusTimer_.lock();
    return timer && timer->isValid() ? timer : nullptr;
}

void siteView::startControlsTimer() {
    // The pair of an earlier playback stops here rather than running on beside the new one.
    if (auto earlier = rectStatusTimer_.lock()) earlier->invalidate();
    if (rectAdBigTimer_) rectAdBigTimer_->invalidate();
    auto& loop = core::RunLoop::main();
    auto keepAlive = self();  // each timer holds the viewer until it stops
    // The first firing is due now, so the ad is matched to the controls without waiting out a full
    // interval.
    rectStatusTimer_ = loop.scheduleTimer(loop.now(), kRectStatusInterval, true,
                                          [keepAlive](core::Timer& timer) { keepAlive->checkAdsStatus(timer); });
    rectAdBigTimer_ = loop.scheduleTimer(loop.now(), kRectControlsInterval, true,
                                         [keepAlive](core::Timer& timer) { keepAlive->checkControls(timer); });
}

// The flag lets the repeated checks reach the ad view only when the state changes. play() and
// viewWillDisappear bypass it and call the ad view directly.
void siteView::pauseRectangle() {
    if (rectangleADPaused_) return;
    rectangleADPaused_ = true;
    if (rectangleAdView_) rectangleAdView_->pauseRefresh();
}

// After an earlier playback the flag may still be true although play() has resumed the ad. The
// first check that finds the controls shown then resumes it once more and brings the flag back in
// line.
void siteView::resumeRectangle() {
    if (!rectangleADPaused_) return;
    rectangleADPaused_ = false;
    if (rectangleAdView_) rectangleAdView_->resumeRefresh();
}

// Matches the ad's refresh to the controls: running while they show with the container inside,
// paused while they are hidden. A shown overlay without the container changes nothing. A container
// closed by removeRect is hidden, so this check passes over it and the ad stays paused.
void siteView::checkAdsStatus(core::Timer& timer) {
    if (!theMovieView_) {
        timer.invalidate();
        pauseRectangle();
        return;
    }
    const auto overlay = PlayerControls::taggedOverlayOf(theMovieView_->moviePlayer()->view());
    if (!overlay || !PlayerControls::isOverlayClass(overlay.get()) || !adView_ || adView_->isHidden()) return;
    if (!overlay->isHidden() && overlay->viewWithTag(kRectangleContainerTag))
        resumeRectangle();
    else if (overlay->isHidden())
        pauseRectangle();
}

// Unlike checkAdsStatus, this check unhides a container that removeRect has hidden, provided it is
// still in the overlay; that is how a closed ad returns.
void siteView::checkControls(core::Timer& timer) {
    if (!theMovieView_) {
        timer.invalidate();
        pauseRectangle();
        return;
    }
    const auto overlay = overlayView();
    if (!overlay || !PlayerControls::isOverlayClass(overlay.get()) || !adView_) return;
    if (overlay->viewWithTag(kRectangleContainerTag)) {
        adView_->setHidden(false);
        if (!overlay->isHidden()) resumeRectangle();
    }
    // Comes after the unhiding above, so an ad brought back while the controls are hidden stays
    // paused until a later check finds them shown.
    if (overlay->isHidden() && !adView_->isHidden()) pauseRectangle();
}

// The slower check must stop first, as its next firing would unhide the container. Closed at
// second 0, the ad stays away until second 5; then startRectAdBigTimer schedules a check that is
// due at once, and checkControls shows the container again.
void siteView::removeRect() {
    if (rectAdBigTimer_) rectAdBigTimer_->invalidate();
    rectAdBigTimer_.reset();
    // Set directly, so that the pause reaches the ad view whatever the flag said before, and the
    // next resumeRectangle takes effect.
    rectangleADPaused_ = true;
    if (rectangleAdView_) rectangleAdView_->pauseRefresh();
    if (adView_) adView_->setHidden(true);
    auto keepAlive = self();  // the delayed call holds the viewer, as its timer will
    core::RunLoop::main().performAfter(kRectReturnDelay, [keepAlive] { keepAlive->startRectAdBigTimer(); });
}

// If the playback has ended during the delay and no other has begun, the first firing finds
// theMovieView_ null and stops this timer again.
void siteView::startRectAdBigTimer() {
    auto& loop = core::RunLoop::main();
    auto keepAlive = self();
    rectAdBigTimer_ = loop.scheduleTimer(loop.now(), kRectControlsInterval, true,
                                         [keepAlive](core::Timer& timer) { keepAlive->checkControls(timer); });
}

void siteView::moviePlayBackDidFinish(const core::Notification& notification) {
    // Every player of the process posts this; another one's (the downloads screen's) is not ours to handle.
    if (!theMovieView_ || notification.object != theMovieView_->moviePlayer().get()) return;
    auto keepAlive = self();
    if (rectangleAdView_) rectangleAdView_->pauseRefresh();
    // Taken out of the finished player's overlay; the next play() puts the same container into the
    // new one.
    if (adView_) adView_->removeFromSuperview();
    // This ends both repeating checks: each finds null at its next firing, invalidates its timer
    // and so gives up its hold on the viewer.
    theMovieView_.reset();
}

// --- back/forward control and swipes

void siteView::pickOne(ui::SegmentedControl& control) {
    if (control.selectedSegmentIndex() == 0)
        theWeb_->goBack();
    else if (control.selectedSegmentIndex() == 1)
        theWeb_->goForward();
    // The control works like two push buttons: the selection is cleared after kDeselectDelay, so
    // the same segment can be chosen again. The weak pointers let viewer and control go away in
    // the meantime.
    std::weak_ptr<siteView> weak = self();
    std::weak_ptr<ui::SegmentedControl> weakControl =
        std::static_pointer_cast<ui::SegmentedControl>(control.shared_from_this());
    core::RunLoop::main().performAfter(kDeselectDelay, weak, [weak, weakControl] {
        auto me = weak.lock();
        auto c = weakControl.lock();
        if (me && c) me->deselect(*c);
    });
}

void siteView::deselect(ui::SegmentedControl& control) {
    control.setSelectedSegmentIndex(ui::SegmentedControl::kNoSegment);
}

void siteView::didSwipedLeft(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() == ui::GestureRecognizer::Recognized) theWeb_->goBack();
}

void siteView::didSwipedRight(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() == ui::GestureRecognizer::Recognized) theWeb_->goForward();
}

void siteView::didSwipedRefresh(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() == ui::GestureRecognizer::Recognized) theWeb_->reload();
}

// --- scroll-driven tab-bar hiding

void siteView::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // startContentOffset_ stays fixed for the drag and gives the direction; lastContentOffset_
    // moves with each scroll event and gives the step.
    startContentOffset_ = lastContentOffset_ = scrollView.contentOffset().y;
}

void siteView::scrollViewDidScroll(ui::ScrollView& scrollView) { commitChangesDueToScroll(scrollView); }

void siteView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) { commitChangesDueToScroll(scrollView); }

void siteView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) { commitChangesDueToScroll(scrollView); }

bool siteView::scrollViewShouldScrollToTop(ui::ScrollView&) {
    // The jump to the top happens without a finger tracking, which commitChangesDueToScroll
    // ignores, so the tab bar is brought back here.
    contract();
    return true;
}

// Steps are measured between events and cut to whole points. With a drag begun at 100, a move to
// 101.5 is a step of 1 and is ignored; the next move to 104 is 2.5, cut to 2, which reaches
// kScrollStep. As 104 lies beyond 100, the tab bar hides.
void siteView::commitChangesDueToScroll(ui::ScrollView& scrollView) {
    const float y = scrollView.contentOffset().y;
    const float step = lastContentOffset_ - y;
    // Updated before the test, so small steps do not add up: a slow drag of 1.5 points per event
    // leaves the tab bar alone.
    lastContentOffset_ = y;
    if (!scrollView.isTracking() || std::abs(std::trunc(step)) < kScrollStep) return;
    if (y > startContentOffset_)
        expand();
    else
        contract();
}

// Hides the tab bar to give the page more room. The test on hidden_ keeps the stream of scroll
// events from starting the animation over and over.
void siteView::expand() {
    if (hidden_) return;
    hidden_ = true;
    ui::View::beginAnimations();
    setTabBarHidden(tabBarController(), true, true);
    ui::View::commitAnimations();
}

// Shows the tab bar again; without an expand() before it, it does nothing.
void siteView::contract() {
    if (!hidden_) return;
    hidden_ = false;
    ui::View::beginAnimations();
    setTabBarHidden(tabBarController(), false, true);
    ui::View::commitAnimations();
}

// --- advertisements

void siteView::adViewDidLoadAd(sdk::AdView&) {
    // Later loads change nothing here: the ad views show their new ads by themselves.
    if (adShown_) return;
    // Both ad views report to this viewer, so the first load of either one brings up the banner.
    // After that it goes and returns through closeAd and handleTimer.
    showBanner();
    adShown_ = true;
}

// Also serves the return after a close, so it undoes each step of closeAd: bar, stacking order,
// touches and refresh.
void siteView::showBanner() {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
    if (mainAdView_) {
        setBannerContainerShown(true);
        view()->bringSubviewToFront(mainAdView_.get());
    }
    if (bannerAdView_) bannerAdView_->resumeRefresh();
    // viewWillAppear and viewDidAppear read this to keep the navigation bar hidden when the viewer
    // comes back.
    Showing_ = true;
}

// Closed at second 0, the banner returns at second 20, when handleTimer calls showBanner. Until
// then the navigation bar is back and the banner's refresh rests.
void siteView::closeAd() {
    if (mainAdView_) {
        // Behind the page, which covers it; it stays visible there.
        view()->sendSubviewToBack(mainAdView_.get());
        mainAdView_->setUserInteractionEnabled(false);
    }
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
    if (bannerAdView_) bannerAdView_->pauseRefresh();
    Showing_ = false;
    auto keepAlive = self();  // the timer holds the viewer until it fires
    adTimer_ = core::RunLoop::main().scheduleTimer(kBannerReturnDelay, false,
                                                   [keepAlive](core::Timer& timer) { keepAlive->handleTimer(timer); });
}

void siteView::handleTimer(core::Timer&) {
    // Dropping the timer may release the block that holds the viewer, so a local owner is needed
    // until the end.
    auto keepAlive = self();
    // If the banner is already up, only the timer is dropped.
    if (!Showing_) showBanner();
    if (adTimer_) adTimer_->invalidate();
    adTimer_.reset();
}
