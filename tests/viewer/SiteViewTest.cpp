/*
 * Drives a page viewer through navigation, touches, drags and memory warnings, and checks its
 * visible state after each. A test usually opens the viewer, waits for the page to load, performs
 * an action and lets pending work run before it looks. Timed behaviour is stepped with advance(),
 * while loads and outside processes are awaited with a bound. The viewer keeps two pieces of state
 * that several tests follow: the pending media link in string(), and hidden(), which tells whether
 * the viewer itself has put the tab bar away. The scroll tests build on the same fixture with a
 * drag helper.
 */
#include "SiteViewFixture.h"

#include "viewer/EQSegmentedControl.h"
#include "shell/UITabBarControllerHidable.h"
#include "platform/core/Device.h"
#include "platform/sdk/AdView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// The checks before waitForPage() see the viewer while the load is still running, so they must
// come first: page and banner hidden, indicators on. Those after it expect each of these states
// reversed.
TEST_F(SiteViewTest, TheFirstAppearanceLoadsThePageBehindTheIndicatorAndLaterOnesLoadNothing) {
    open(server.baseUrl() + "/scripts/viewVid.phpQuestionq=1001");
    EXPECT_EQ(viewer->theNewSiteURL(), page("1001"));
    EXPECT_FALSE(viewer->newSite());
    EXPECT_TRUE(viewer->theWeb()->isHidden());
    EXPECT_TRUE(viewer->mainAdView()->isHidden());
    EXPECT_FALSE(viewer->mainAdView()->isUserInteractionEnabled());
    EXPECT_TRUE(viewer->loadingPage()->isAnimating());
    // Placed as a 40-point indicator centred in the view as it is shown, keeping its own size.
    const ui::Rect indicator = viewer->loadingPage()->frame(), bounds = viewer->view()->bounds();
    // The origin is worked out from a fixed 40 points, not from the indicator's own size: in a
    // view 320 points wide, x is (320 - 40) / 2 = 140.
    EXPECT_EQ(indicator.origin, (ui::Point{(bounds.width() - 40) / 2, (bounds.height() - 40) / 2}));
    EXPECT_EQ(indicator.size, viewer->loadingPage()->sizeThatFits({}));
    EXPECT_TRUE(ui::Application::sharedApplication()->isNetworkActivityIndicatorVisible());

    ASSERT_TRUE(waitForPage(page("1001")));
    EXPECT_FALSE(viewer->theWeb()->isHidden());
    EXPECT_FALSE(viewer->mainAdView()->isHidden());
    EXPECT_TRUE(viewer->mainAdView()->isUserInteractionEnabled());
    EXPECT_FALSE(viewer->loadingPage()->isAnimating());
    EXPECT_FALSE(ui::Application::sharedApplication()->isNetworkActivityIndicatorVisible());

    // Away and back: nothing loads again.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    // Settling after the push lets the viewer finish leaving before it is brought back, so that
    // the pop is a real second appearance.
    settle();
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(viewer->theWeb()->isLoading());
    EXPECT_FALSE(viewer->loadingPage()->isAnimating());
}

TEST_F(SiteViewTest, TheViewIsSetUpWithTheControlTheContainersAndTheBackButton) {
    openPage();
    const auto& root = viewer->view();
    EXPECT_EQ(viewer->theWeb()->frame(), root->bounds());
    EXPECT_TRUE(viewer->theWeb()->scalesPageToFit());
    EXPECT_TRUE(viewer->theWeb()->allowsInlineMediaPlayback());
    EXPECT_TRUE(root->backgroundColor().isPattern());

    auto control = std::dynamic_pointer_cast<EQSegmentedControl>(viewer->navigationItem()->titleView());
    ASSERT_TRUE(control);
    EXPECT_EQ(control->numberOfSegments(), 2);
    EXPECT_EQ(control->segmentedControlStyle(), ui::SegmentedControl::Style::Bar);
    // -1 means that no segment is selected. The control works as a pair of buttons, so it starts
    // without a choice.
    EXPECT_EQ(control->selectedSegmentIndex(), -1);
    EXPECT_TRUE(control->backgroundImage(ui::ControlState::Normal, ui::BarMetrics::Default));
    EXPECT_TRUE(control->dividerImage(ui::ControlState::Normal, ui::ControlState::Normal, ui::BarMetrics::Default));

    // The rectangle container lies in no view until a link is played.
    const auto& rectangle = viewer->adView();
    EXPECT_EQ(rectangle->frame(), ui::Rect(10, 115, 300, 250));
    EXPECT_EQ(rectangle->tag(), siteView::kRectangleContainerTag);
    EXPECT_FALSE(rectangle->superview());
    EXPECT_EQ(viewer->rectangleAdView()->frame(), ui::Rect(0, 0, 300, 250));
    EXPECT_TRUE(viewer->rectangleAdView()->isRefreshPaused());
    // Fatal on a mismatch, because the next lines index the second subview.
    ASSERT_EQ(rectangle->subviews().size(), 2u);
    // A 44-point button centred along the top edge of the 300-point container: (300 - 44) / 2 =
    // 128.
    EXPECT_EQ(rectangle->subviews()[1]->frame(), ui::Rect(128, 0, 44, 44));
    EXPECT_TRUE(rectangle->subviews()[1]->isExclusiveTouch());

    // The banner container lies just below the page.
    const auto& subviews = root->subviews();
    auto at = [&](const std::shared_ptr<ui::View>& v) { return std::find(subviews.begin(), subviews.end(), v) - subviews.begin(); };
    // Subviews are ordered from back to front, so an index one lower than the page's puts the
    // banner container directly behind it, with nothing between them.
    EXPECT_EQ(at(viewer->mainAdView()) + 1, at(viewer->theWeb()));
    EXPECT_FALSE(viewer->adCloseButton()->isExclusiveTouch());

    auto back = viewer->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->customView()->frame().size, (ui::Size{42, 31}));
    EXPECT_TRUE(viewer->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
}

// The sizes depend on the device idiom at the time the view is built, so each case makes a viewer
// of its own instead of using the fixture's.
TEST_F(SiteViewTest, TheBannerTakesThePhoneOrTheTabletKind) {
    struct Case {
        core::Device::Idiom idiom;
        ui::Rect container, banner, close;
    };
    const Case cases[] = {
        {core::Device::Idiom::Phone, {0, 0, 320, 50}, {0, 0, 320, 50}, {290, 7.5f, 40, 40}},
        {core::Device::Idiom::Pad, {0, 0, 768, 90}, {0, 0, 728, 90}, {728, 20, 40, 40}},
    };
    for (const auto& c : cases) {
        // The idiom has to be set before view() is called. That call is made for its effect,
        // building the view and with it the ad views that are read below.
        core::Device::current().setIdiom(c.idiom);
        auto v = std::make_shared<siteView>("h");
        v->view();
        EXPECT_EQ(v->mainAdView()->frame(), c.container);
        EXPECT_EQ(v->bannerAdView()->frame(), c.banner);
        // On the tablet the 728-point banner leaves 40 points of the 768-point container free, and
        // the close button fills exactly those, from 728 to 768.
        EXPECT_EQ(v->adCloseButton()->frame(), c.close);
        EXPECT_EQ(v->bannerAdView()->refreshInterval(), 15);
        EXPECT_EQ(v->bannerAdView()->viewControllerForPresentingModalView(), v);
        // The last subview is the frontmost, so the close button is drawn over the banner and gets
        // the touches where the two overlap.
        EXPECT_EQ(v->mainAdView()->subviews().back(), v->adCloseButton());
    }
}

// Each row asks the loaded page to go somewhere the viewer must refuse. A refusal leaves the
// current request at page 1001, whether or not a sheet is offered.
TEST_F(SiteViewTest, RefusedNavigationsStartNoLoadAndMediaLinksOfferTheSheet) {
    openPage();
    ASSERT_TRUE(waitForPage(page("1001")));
    struct Case {
        std::string address;
        std::vector<std::string> buttons;  // none: no sheet
    };
    // The three outcomes: a blank page is refused silently, an .mp4 address offers Play as well as
    // the downloads, and a /files/ address gives no file type and so offers no Play.
    const std::vector<Case> cases = {
        {"about:blank", {}},
        {server.baseUrl() + "/media/1001.mp4", {"Download", "Play", "Download w/SDM", "Cancel"}},
        {"http://files.example/files/abc", {"Download", "Download w/SDM", "Cancel"}},
    };
    for (const auto& c : cases) {
        viewer->theWeb()->loadRequest(net::UrlRequest{.url = c.address});
        settle();
        EXPECT_FALSE(viewer->theWeb()->isLoading()) << c.address;
        EXPECT_EQ(viewer->theWeb()->request().url, page("1001"));
        EXPECT_EQ(sheetButtons(), c.buttons) << c.address;
        // Without a sheet, sheet() has nothing to return, and the checks below would go through a
        // null pointer.
        if (c.buttons.empty()) continue;
        // The refused address is kept as the pending link while the sheet is up, since the button
        // chosen later acts on it. Cancel must empty it again, as checked after the tap.
        EXPECT_EQ(viewer->string(), c.address);
        EXPECT_EQ(sheet()->title(), "Options...\n");
        EXPECT_EQ(sheet()->actionSheetStyle(), ui::ActionSheet::Style::BlackTranslucent);
        tapSheetButton("Cancel");
        EXPECT_FALSE(sheet());
        EXPECT_EQ(viewer->string(), "");
    }
    // Checked after all the rows, as cancelling either sheet must not have started a download.
    EXPECT_TRUE(viewer->downloads.empty());
}

// The link goes out whole, query included, while the suggested name is the last part of its path
// without the query: /redirect/1001.mp4?x=1 gives 1001.mp4.
TEST_F(SiteViewTest, DownloadHandsThePendingLinkAndTheNameItsAddressSuggests) {
    openPage();
    ASSERT_TRUE(waitForPage(page("1001")));
    const std::string link = server.baseUrl() + "/redirect/1001.mp4?x=1";
    viewer->theWeb()->loadRequest(net::UrlRequest{.url = link});
    settle();
    tapSheetButton("Download");
    ASSERT_EQ(viewer->downloads.size(), 1u);
    EXPECT_EQ(viewer->downloads[0], (std::pair<std::string, std::string>{link, "1001.mp4"}));
    // Choosing a button uses up the pending link just as Cancel does, so a later sheet can't act
    // on an old address.
    EXPECT_EQ(viewer->string(), "");
    EXPECT_FALSE(sheet());
}

// A small shell script takes the place of the system's opener and writes its first argument to a
// file, which shows exactly what address was handed over.
TEST_F(SiteViewTest, OpenWithTheSystemHandsOnThePendingLink) {
    TemporaryFolder folder;
    const auto script = folder / "open", out = folder / "opened";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before it is made executable and run.
    std::ofstream(script) << "#!/bin/sh\nprintf %s \"$1\" > '" << out.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ui::Application::sharedApplication()->setOpenCommand(script.string());
    openPage();
    ASSERT_TRUE(waitForPage(page("1001")));
    const std::string link = "http://files.example/files/abc";
    viewer->theWeb()->loadRequest(net::UrlRequest{.url = link});
    settle();
    tapSheetButton("Download w/SDM");
    EXPECT_EQ(viewer->string(), "");
    std::string opened;
    // The script runs as a separate process, so its output appears at some later moment. The file
    // is opened afresh on each pass, and a missing or still empty one leaves the string empty and
    // the wait going.
    ASSERT_TRUE(loop.runUntil([&] {
        std::ifstream in(out);
        std::getline(in, opened);
        return !opened.empty();
    }, kBound));
    EXPECT_EQ(opened, link);
    EXPECT_TRUE(viewer->downloads.empty());
}

TEST_F(SiteViewTest, TheControlGoesBackAndForwardAndClearsItsSelectionAfterAFifthOfATenth) {
    openPage();
    ASSERT_TRUE(waitForPage(page("1001")));
    auto control = viewer->segmentedControl();
    // No history: nothing happens, and the selection goes all the same.
    control->setSelectedSegmentIndex(0);
    // The handler is called directly here, because with just one page in the history there is no
    // navigation to wait for and the clearing of the selection can be watched alone.
    viewer->pickOne(*control);
    EXPECT_FALSE(viewer->theWeb()->isLoading());
    // The two steps bracket the delay: the selection is still there at 0.04 s and gone at 0.051 s,
    // so it is cleared about 0.05 s after the pick.
    advance(0.04);
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    advance(0.011);
    EXPECT_EQ(control->selectedSegmentIndex(), -1);

    viewer->theWeb()->loadRequest(net::UrlRequest{.url = page("1002")});
    ASSERT_TRUE(waitForPage(page("1002")));
    const ui::Rect back = control->rectForSegment(0), forward = control->rectForSegment(1);
    auto touch = [&](const ui::Rect& segment) {
        // Segment rectangles are in the control's own coordinates, and converting to a null view
        // gives window coordinates, which the tap needs.
        tap(control->convertPointTo({segment.midX(), segment.midY()}, nullptr));
    };
    touch(back);
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    ASSERT_TRUE(waitForPage(page("1001")));
    touch(forward);
    ASSERT_TRUE(waitForPage(page("1002")));
    // Still selected: a touch on the same segment acts again.
    touch(forward);
    settle();
    // Page 1002 is the newest in the history, so the second forward touch has nowhere to go. Its
    // selection is still set because settle() hasn't run the clock as far as the clearing delay.
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    touch(back);
    ASSERT_TRUE(waitForPage(page("1001")));
    advance(0.05);
    EXPECT_EQ(control->selectedSegmentIndex(), -1);
}

TEST_F(SiteViewTest, SwipesOnTheBarActOnlyWhenRecognisedAndGoWithTheViewer) {
    openPage();
    ASSERT_TRUE(waitForPage(page("1001")));
    const auto& bar = nav->navigationBar();
    std::vector<unsigned> directions;
    for (const auto& r : bar->gestureRecognizers())
        if (auto swipe = std::dynamic_pointer_cast<ui::SwipeGestureRecognizer>(r)) directions.push_back(swipe->direction());
    using D = ui::SwipeGestureRecognizer::Direction;
    // Comparing the whole list checks the count as well as the order, so a recogniser added twice
    // would fail here. Recognisers of other types on the bar are left out of it.
    EXPECT_EQ(directions, (std::vector<unsigned>{D::Left, D::Right, D::Up, D::Down}));

    // Loading a second page gives the history something to go back to. Without it, a handler that
    // ignored the recogniser's state could still appear to do nothing.
    viewer->theWeb()->loadRequest(net::UrlRequest{.url = page("1002")});
    ASSERT_TRUE(waitForPage(page("1002")));
    // A recogniser that has recognised nothing changes nothing.
    ui::SwipeGestureRecognizer idle;
    viewer->didSwipedLeft(idle);
    viewer->didSwipedRight(idle);
    viewer->didSwipedRefresh(idle);
    EXPECT_FALSE(viewer->theWeb()->isLoading());

    // A real swipe to the left over the bar goes back.
    const ui::Point from = bar->convertPointTo({250, 22}, nullptr);
    // Seven events, the first a touch down, move the finger 30 points each 16 ms: 180 points in
    // about a tenth of a second, along a level line so that the direction is unambiguous.
    for (int i = 0; i <= 6; ++i) {
        const ui::Point p{from.x - float(i) * 30, from.y};
        window->handleTouch(1, i == 0 ? ui::TouchPhase::Began : ui::TouchPhase::Moved, p);
        advance(0.016);
    }
    window->handleTouch(1, ui::TouchPhase::Ended, {from.x - 180, from.y});
    ASSERT_TRUE(waitForPage(page("1001")));

    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    settle();
    // The bar belongs to the navigation controller and outlives the viewer's turn on screen.
    // Recognisers left on it would let swipes over another screen steer the covered page.
    EXPECT_TRUE(bar->gestureRecognizers().empty());
    EXPECT_TRUE(viewer->bannerAdView()->isRefreshPaused());
}

// Adds direct control of the page's scroll view, so that drags can be given as exact offsets and
// without window touches.
class SiteViewScrollTest : public SiteViewTest {
protected:
    ui::ScrollView& scroller() { return *viewer->theWeb()->scrollView(); }
    // Starts a drag at content offset `from` and moves the finger by dy. The content follows the
    // finger, so the offset becomes from - dy: 100 with -50 ends at 150, content moved up. With
    // lift false the finger stays down for further moves; otherwise it lifts at zero velocity, so
    // no deceleration follows.
    void dragFrom(float from, float dy, bool lift = true) {
        scroller().setContentOffset({0, from});
        scroller().beginDrag({160, 300});
        scroller().dragTo({160, 300 + dy});
        if (lift) scroller().endDrag({0, 0});
        settle();
    }
    void openLongPage() {
        openPage();
        ASSERT_TRUE(waitForPage(page("1001")));
        // The height is forced once the page has loaded, giving the drags and the fling room to
        // move however short the served page is.
        scroller().setContentSize({320, 5000});
    }
};

TEST_F(SiteViewScrollTest, ContentMovingUpHidesTheTabBarAndBackAtTheStartShowsIt) {
    openLongPage();
    dragFrom(100, -50, false);
    EXPECT_TRUE(viewer->hidden());
    EXPECT_FALSE(tabBarShown());
    // The tab bar alone makes way for the content; the navigation bar stays, and with it the back
    // button and the segmented control.
    EXPECT_FALSE(nav->isNavigationBarHidden());
    // Back to the drag's starting offset with the finger still down counts as moved down.
    scroller().dragTo({160, 300});
    settle();
    EXPECT_FALSE(viewer->hidden());
    EXPECT_TRUE(tabBarShown());
    scroller().endDrag({0, 0});
}

TEST_F(SiteViewScrollTest, SmallStepsAndDecelerationChangeNothing) {
    openLongPage();
    scroller().setContentOffset({0, 100});
    scroller().beginDrag({160, 300});
    scroller().dragTo({160, 298.5f});  // a step of 1.5 points
    settle();
    EXPECT_FALSE(viewer->hidden());
    // Taken before the fling, as the base for measuring how far deceleration alone carries the
    // content.
    const float released = scroller().contentOffset().y;
    scroller().endDrag({0, -2000});  // flung: the content decelerates upward
    EXPECT_TRUE(scroller().isDecelerating());
    // Steps one frame of 16 ms at a time until the content stops, with kBound as a limit in case
    // it never does.
    EXPECT_TRUE(loop.runUntil([&] { advance(0.016); return !scroller().isDecelerating(); }, kBound));
    // Shows that the fling really travelled much further than the ignored 1.5-point step, so the
    // unchanged tab bar is due to the missing finger and not to a short distance.
    EXPECT_GT(scroller().contentOffset().y, released + 50);
    EXPECT_FALSE(viewer->hidden());
    EXPECT_TRUE(tabBarShown());
}

// hidden() records what the viewer did, not what the bar looks like. While it is false, moving the
// content down leaves a bar hidden by others alone; after one upward drag the viewer counts as
// having hidden it and may show it.
TEST_F(SiteViewScrollTest, ATabBarHiddenBeforeTheViewerStaysUntilTheViewerHidItOnce) {
    openLongPage();
    setTabBarHidden(tabs, true, false);
    dragFrom(100, 50);  // content down: the viewer has hidden nothing, so nothing to show
    EXPECT_FALSE(tabBarShown());
    dragFrom(100, -50);
    EXPECT_TRUE(viewer->hidden());
    // A scroll to the top shows it.
    EXPECT_TRUE(viewer->scrollViewShouldScrollToTop(scroller()));
    settle();
    EXPECT_FALSE(viewer->hidden());
    EXPECT_TRUE(tabBarShown());
}

}  // namespace

namespace {

TEST_F(SiteViewTest, AMemoryWarningOffScreenDropsTheAdViewsAndTheNextLoadMakesNewOnes) {
    openPage();
    ASSERT_TRUE(waitForPage(page("1001")));
    // Weak references see the ad views without keeping them alive, so expired() proves that no
    // other owner still holds them, beyond the viewer having let go.
    std::weak_ptr<sdk::AdView> banner = viewer->bannerAdView(), rectangle = viewer->rectangleAdView();
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    settle();
    ui::Application::sharedApplication()->receiveMemoryWarning();
    // Asked through isViewLoaded() because calling view() here would load the view again and spoil
    // the checks that follow.
    ASSERT_FALSE(viewer->isViewLoaded());
    EXPECT_FALSE(viewer->bannerAdView());
    EXPECT_FALSE(viewer->rectangleAdView());
    EXPECT_TRUE(banner.expired());
    EXPECT_TRUE(rectangle.expired());

    nav->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(viewer->bannerAdView());
    ASSERT_TRUE(viewer->rectangleAdView());
    // The viewer has several bases, so its address as a delegate can differ from its address as a
    // whole object. The cast makes both sides the same kind of pointer.
    EXPECT_EQ(viewer->bannerAdView()->delegate().get(), static_cast<sdk::AdViewDelegate*>(viewer.get()));
    EXPECT_EQ(viewer->navigationItem()->titleView(), viewer->segmentedControl());
}

}  // namespace
