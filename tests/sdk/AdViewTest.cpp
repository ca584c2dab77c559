/*
 * Loads ads over HTTP from a catalogue server run by the test, while a manual clock lets a refresh
 * interval of 15 pass without real waiting. SetUp must start the server before handing its address
 * to the ad network, and TearDown undoes the two in reverse. From there a view's request travels
 * through the run loop to the server, and the shown ad is reported to the delegate. The tests
 * judge the result by the delegate's log, the view's own state and the server's request log.
 */
#include "platform/sdk/AdView.h"

#include "tools/catalogue-server/CatalogueServer.h"

#include "platform/core/RunLoop.h"
#include "platform/sdk/AdBrowserViewController.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AdViewDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using sdk::AdView;

namespace {

// Both callbacks write to one log, so a test can check their order as well as their number.
class Recorder : public sdk::AdViewDelegate {
public:
    std::vector<std::string> log;
    void adViewDidLoadAd(AdView&) override { log.push_back("loaded"); }
    void adViewWillOpenAd(AdView&) override { log.push_back("opens"); }
};

// Ad views against the demo server's ads, on the manual clock.
class AdViewTest : public ::testing::Test {
protected:
    static constexpr core::TimeInterval kBound = 10;
    core::RunLoop& loop = core::RunLoop::main();
    catalogue_server::CatalogueServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    void SetUp() override {
        FreshProcess::useManualClock();
        // Port 0 lets the system pick a free port, so the base URL is known only after the start.
        server.start(0);
        sdk::AdNetwork::setServerAddress(server.baseUrl());
    }
    void TearDown() override {
        // The address is static state that outlives the fixture, so it is replaced before the
        // server behind it stops.
        sdk::AdNetwork::setServerAddress({});
        server.stop();
    }
    std::size_t adRequests() {
        const auto targets = server.requestLog().targets();
        return std::size_t(std::count_if(targets.begin(), targets.end(),
                                         [](const std::string& t) { return t.starts_with("/ads/"); }));
    }
    std::shared_ptr<AdView> banner() {
        auto ad = AdView::create(AdView::Kind::Banner320x50, {0, 0, 1, 1});
        ad->setDelegate(recorder);
        return ad;
    }
    // Waits for the request to end as well as for the count, so that a test can look at the next
    // schedule or advance the clock with nothing in flight.
    bool waitForAds(const AdView& ad, int count) {
        return loop.runUntil([&] { return ad.adsShown() >= count && !ad.isRequestUnderWay(); }, kBound);
    }
};

TEST_F(AdViewTest, EachKindKeepsTheOriginAndTakesItsSize) {
    struct Case {
        AdView::Kind kind;
        ui::Size size;
    };
    for (const Case& c : {Case{AdView::Kind::Banner320x50, {320, 50}}, Case{AdView::Kind::Banner728x90, {728, 90}},
                          Case{AdView::Kind::Rectangle300x250, {300, 250}}}) {
        // The 1 by 2 size passed in gives way to the kind's own, while the origin (7, 9) stays;
        // setFrame follows the same rule.
        auto ad = AdView::create(c.kind, {7, 9, 1, 2});
        EXPECT_EQ(ad->frame(), ui::Rect(ui::Point{7, 9}, c.size));
        ad->setFrame({1, 2, 3, 4});
        EXPECT_EQ(ad->frame(), ui::Rect(ui::Point{1, 2}, c.size));
    }
    EXPECT_EQ(adRequests(), 0u);
}

TEST_F(AdViewTest, APositiveIntervalRequestsAtOnceAndThenAfterEachInterval) {
    auto ad = banner();
    ad->setRefreshInterval(0);
    EXPECT_FALSE(ad->isRequestUnderWay());
    ad->setRefreshInterval(15);
    ASSERT_TRUE(waitForAds(*ad, 1));
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(ad->isRequestScheduled());
    // 14.9 stays just short of the interval of 15, and the further 0.2 makes 15.1, just past it.
    loop.advance(14.9);
    EXPECT_FALSE(ad->isRequestUnderWay());
    loop.advance(0.2);
    ASSERT_TRUE(waitForAds(*ad, 2));
    EXPECT_EQ(adRequests(), 2u);
}

TEST_F(AdViewTest, PauseDropsTheScheduledRequestButShowsTheOneUnderWay) {
    auto ad = banner();
    ad->setRefreshInterval(15);
    // The first request has already begun here, so its ad still appears, but no successor is
    // scheduled when it ends.
    ad->pauseRefresh();
    ASSERT_TRUE(waitForAds(*ad, 1));
    EXPECT_FALSE(ad->isRequestScheduled());
    loop.advance(60);
    EXPECT_FALSE(ad->isRequestUnderWay());
    // Resumed after its first ad: the next one follows the interval.
    ad->resumeRefresh();
    EXPECT_FALSE(ad->isRequestUnderWay());
    loop.advance(15.1);
    ASSERT_TRUE(waitForAds(*ad, 2));
}

TEST_F(AdViewTest, TheFirstResumeRequestsTheFirstAdAndCancelEndsEverything) {
    auto ad = AdView::create(AdView::Kind::Rectangle300x250);
    ad->pauseRefresh();
    // With no ad shown yet, resuming requests one at once instead of waiting for an interval.
    ad->resumeRefresh();
    EXPECT_TRUE(ad->isRequestUnderWay());
    ad->cancelAd();
    EXPECT_FALSE(ad->isRequestUnderWay());
    // After a cancel, resuming starts nothing, even with 120 more on the clock.
    ad->resumeRefresh();
    loop.advance(120);
    EXPECT_FALSE(ad->isRequestUnderWay());
    EXPECT_FALSE(ad->isRequestScheduled());
    EXPECT_EQ(ad->adsShown(), 0);
}

TEST_F(AdViewTest, TheDelegateIsNotKeptAlive) {
    auto ad = banner();
    std::weak_ptr<Recorder> weak = recorder;
    recorder.reset();
    // The fixture held the sole owning reference, so expiry proves that the view holds none;
    // loading must then work without a delegate.
    EXPECT_TRUE(weak.expired());
    ad->setRefreshInterval(15);
    ASSERT_TRUE(waitForAds(*ad, 1));
    EXPECT_FALSE(ad->delegate());
}

TEST_F(AdViewTest, ATapOnAShownAdTellsTheDelegateThenOpensItsPage) {
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto ad = banner();
    ad->setViewControllerForPresentingModalView(root);
    root->view()->addSubview(ad);
    auto tap = [&] {
        // (160, 25) is the middle of the 320 by 50 banner, converted because the window takes the
        // touch.
        const ui::Point p = ad->convertPointTo({160, 25}, nullptr);
        window->handleTouch(1, ui::TouchPhase::Began, p);
        window->handleTouch(1, ui::TouchPhase::Ended, p);
    };
    tap();  // nothing shown yet: nothing opens
    EXPECT_TRUE(recorder->log.empty());
    ad->setRefreshInterval(15);
    ASSERT_TRUE(waitForAds(*ad, 1));
    tap();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"loaded", "opens"}));
    auto browser = std::dynamic_pointer_cast<sdk::AdBrowserViewController>(root->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->request().url, server.baseUrl() + "/ads/320x50.html");
    // The presentation has to finish before the dismissal starts, and the dismissal before the
    // window goes away.
    ui::View::finishAllAnimations();
    root->dismissModalViewControllerAnimated(false);
    ui::View::finishAllAnimations();
}

}  // namespace
