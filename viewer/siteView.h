#pragma once

#include "platform/core/Forward.h"
#include "platform/sdk/AdViewDelegate.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Forward.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebViewDelegate.h"

#include <memory>
#include <string>
#include <string_view>

class EQSegmentedControl;
namespace media {
class MoviePlayerViewController;
}
namespace sdk {
class AdView;
}
namespace web {
class WebView;
}

// The web viewer of a video page. It judges every navigation of the page: a media or file-host link is
// refused and offered in the link sheet (download, play, open with the system). The navigation bar
// carries the back button and the back/forward control, and takes swipes for back, forward and reload;
// scrolling the page hides and shows the tab bar, with this viewer's own state. It builds the banner
// container (behind the page) and the rectangle container (for the player's controls).
//
// Play shows the pending link in the full-screen movie player, with the rectangle ad inside the player's
// controls overlay: its refresh follows the controls (a check every second and one every 10 seconds), and
// it comes back 5 seconds after a close. The banner covers the top of the page in place of the navigation
// bar once an ad has loaded, and comes back 20 seconds after each close. The timers hold the viewer until
// they stop: the rectangle's when they find the playback over, the banner's at its firing.
class siteView : public ui::ViewController,
                 public web::WebViewDelegate,
                 public ui::ScrollViewDelegate,
                 public ui::ActionSheetDelegate,
                 public sdk::AdViewDelegate {
public:
    static constexpr const char* kSheetTitle = "Options...\n";
    static constexpr const char* kDownloadTitle = "Download";
    static constexpr const char* kPlayTitle = "Play";
    static constexpr const char* kOpenTitle = "Download w/SDM";
    static constexpr const char* kDownloadMimeType = "Unknow";
    static constexpr int kRectangleContainerTag = 667788;
    static constexpr core::TimeInterval kDeselectDelay = 0.05;
    static constexpr core::TimeInterval kBannerRefreshInterval = 15;
    static constexpr float kIndicatorSide = 40;
    static constexpr int kScrollStep = 2;
    static constexpr core::TimeInterval kRectStatusInterval = 1;
    static constexpr core::TimeInterval kRectControlsInterval = 10;
    static constexpr core::TimeInterval kRectReturnDelay = 5;
    static constexpr core::TimeInterval kBannerReturnDelay = 20;
    static constexpr float kRectWidth = 300, kRectHeight = 250;

    // initWithUrlDos: the page address, fixed up (SiteAddress); nothing loads before the first appearance.
    explicit siteView(std::string_view address);
    ~siteView() override;
    std::string_view className() const override { return "siteView"; }

    // --- fields
    const std::shared_ptr<web::WebView>& theWeb() const { return theWeb_; }
    const std::string& string() const { return string_; }
    void setString(std::string link) { string_ = std::move(link); }
    const std::string& theNewSiteURL() const { return theNewSiteURL_; }
    const std::shared_ptr<ui::View>& mainAdView() const { return mainAdView_; }
    const std::shared_ptr<ui::Button>& adCloseButton() const { return adCloseButton_; }
    const std::shared_ptr<sdk::AdView>& bannerAdView() const { return bannerAdView_; }
    const std::shared_ptr<core::Timer>& adTimer() const { return adTimer_; }
    bool Showing() const { return Showing_; }
    bool adShown() const { return adShown_; }
    bool newSite() const { return newSite_; }
    const std::shared_ptr<ui::View>& adView() const { return adView_; }
    const std::shared_ptr<media::MoviePlayerViewController>& theMovieView() const { return theMovieView_; }
    const std::shared_ptr<sdk::AdView>& rectangleAdView() const { return rectangleAdView_; }
    bool rectangleADPaused() const { return rectangleADPaused_; }
    const std::shared_ptr<core::Timer>& rectAdBigTimer() const { return rectAdBigTimer_; }
    // The running rectangle status check, which only the run loop holds; null when none runs.
    std::shared_ptr<core::Timer> rectStatusTimer() const;
    const std::shared_ptr<ui::ActivityIndicator>& loadingPage() const { return loadingPage_; }
    float startContentOffset() const { return startContentOffset_; }
    float lastContentOffset() const { return lastContentOffset_; }
    bool hidden() const { return hidden_; }
    // The back/forward control, the navigation item's title view; made with the view.
    const std::shared_ptr<EQSegmentedControl>& segmentedControl() const { return segmentedControl_; }

    // --- view life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }

    // --- web view
    void webViewDidStartLoad(web::WebView& webView) override;
    void webViewDidFinishLoad(web::WebView& webView) override;
    bool shouldStartLoadWithRequest(web::WebView& webView, const net::UrlRequest& request,
                                    web::WebViewNavigationType navigationType) override;

    // --- the link sheet
    void playableAlert(bool playable);
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    // The sheet's "Play": the pending link in the full-screen movie player.
    void play();

    // --- playback and the rectangle ad
    // The player's controls overlay (PlayerControls::overlayOf), or none.
    std::shared_ptr<ui::View> overlayView() const;
    void startControlsTimer();
    void checkAdsStatus(core::Timer& timer);
    void checkControls(core::Timer& timer);
    void startRectAdBigTimer();
    // Acts on the viewer's own player only.
    void moviePlayBackDidFinish(const core::Notification& notification);

    // --- back/forward control and swipes on the navigation bar
    void pickOne(ui::SegmentedControl& control);
    void deselect(ui::SegmentedControl& control);
    void didSwipedLeft(ui::GestureRecognizer& recognizer);
    void didSwipedRight(ui::GestureRecognizer& recognizer);
    void didSwipedRefresh(ui::GestureRecognizer& recognizer);

    // --- scroll-driven tab-bar hiding
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    bool scrollViewShouldScrollToTop(ui::ScrollView& scrollView) override;
    void commitChangesDueToScroll(ui::ScrollView& scrollView);
    void expand();
    void contract();

    // --- advertisements: the close buttons' actions and the ad views' calls
    void closeAd();
    void removeRect();
    void adViewDidLoadAd(sdk::AdView& adView) override;
    void handleTimer(core::Timer& timer);

protected:
    // Where "Download" hands the pending link: the shared download manager.
    virtual void startDownload(const std::string& address, const std::string& name);

private:
    std::shared_ptr<siteView> self();
    void buildSegmentedControl();
    void buildRectangleContainer();
    void buildBannerContainer();
    void dropAdViews();
    void setBannerContainerShown(bool shown);
    void pauseRectangle();
    void resumeRectangle();
    void showBanner();

    std::shared_ptr<web::WebView> theWeb_;
    std::string string_;
    std::string theNewSiteURL_;
    std::shared_ptr<ui::View> mainAdView_;
    std::shared_ptr<ui::Button> adCloseButton_;
    std::shared_ptr<sdk::AdView> bannerAdView_;
    std::shared_ptr<core::Timer> adTimer_;
    bool Showing_ = false;
    bool adShown_ = false;
    bool newSite_ = false;
    std::shared_ptr<ui::View> adView_;
    std::shared_ptr<media::MoviePlayerViewController> theMovieView_;
    std::shared_ptr<sdk::AdView> rectangleAdView_;
    bool rectangleADPaused_ = false;
    std::shared_ptr<core::Timer> rectAdBigTimer_;
    std::weak_ptr<core::Timer> rectStatusTimer_;
    std::shared_ptr<ui::ActivityIndicator> loadingPage_;
    float startContentOffset_ = 0;
    float lastContentOffset_ = 0;
    bool hidden_ = false;
    std::shared_ptr<EQSegmentedControl> segmentedControl_;
};
