/*
 * Drives the viewer through real clip playback and through closing and reopening its banner. In
 * the playback cases a link goes through the action sheet to a presented player, whose controls
 * overlay then hosts the rectangle ad, and two repeating timers follow it. Clips advance in real
 * time but the timers only when a case advances the manual clock, so waiting for playback and
 * advancing are separate steps. The banner cases report ad loads by calling the viewer directly
 * and then check stacking, the navigation bar and the reopening delay.
 */
#include "tests/viewer/SiteViewFixture.h"

#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestClip.h"

#include "platform/core/Timer.h"
#include "platform/core/Url.h"
#include "platform/media/MovieControlsOverlay.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerView.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/sdk/AdView.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Color.h"

#include <gtest/gtest.h>

using media::MoviePlaybackState;

namespace {

// Real playback runs on the real clock, the viewer's timers on the manual one.
constexpr core::TimeInterval kPlaybackBound = 30;
// Below the rectangle and above the controls' bottom bar: a tap on the picture itself.
constexpr ui::Point kOnThePicture{160, 400};

class SiteViewPlaybackTest : public SiteViewTest {
protected:
    // As a member it lasts until after TearDown, which releases the viewer, so the clip files
    // outlive the viewer that plays them.
    TemporaryFolder folder{"viewer-playback-test"};

    // Returns a file URL, not a path, because the viewer takes addresses. The check is an EXPECT
    // since ASSERT cannot be used in a function that returns a value.
    std::string clip(const std::string& name, double seconds) {
        const auto path = folder / name;
        EXPECT_TRUE(TestClip::make(path, seconds));
        return core::Url::fileUrl(path.string()).toString();
    }

    // The link offered in the sheet, then its Play tapped.
    std::shared_ptr<media::MoviePlayerController> play(const std::string& address) {
        // The address must be set before the sheet is asked for, and the sheet settled before the
        // tap, which goes by its button's position on screen. The result is null when no movie
        // view came up; a failed tap does not stop this function either.
        viewer->setString(address);
        viewer->playableAlert(true);
        settle();
        tapSheetButton(siteView::kPlayTitle);
        settle();
        return viewer->theMovieView() ? viewer->theMovieView()->moviePlayer() : nullptr;
    }
    bool waitUntilPlaying(const std::shared_ptr<media::MoviePlayerController>& player) {
        return loop.runUntil([&] { return player->playbackState() == MoviePlaybackState::Playing; }, kPlaybackBound);
    }
    // The centre is taken in the view's own coordinates and converted to the window's, which the
    // touch needs.
    void tapViewIn(const std::shared_ptr<ui::View>& view) {
        const ui::Rect f = view->bounds();
        tap(view->convertPointTo({f.midX(), f.midY()}, nullptr));
    }
    // The viewer's flag and the ad view's own state can differ for a while, as after a finished
    // playback. Then this and rectangleRunning are both false, so neither is the negation of the
    // other.
    bool rectanglePaused() const { return viewer->rectangleADPaused() && viewer->rectangleAdView()->isRefreshPaused(); }
    bool rectangleRunning() const { return !viewer->rectangleADPaused() && !viewer->rectangleAdView()->isRefreshPaused(); }
};

TEST_F(SiteViewPlaybackTest, PlayPutsTheRectangleIntoTheControlsPresentsTheClipAndStartsBothTimers) {
    openPage();
    const std::string address = clip("long.mp4", 20);
    auto player = play(address);
    ASSERT_TRUE(player);
    EXPECT_EQ(window->presentedControllers().back(), viewer->theMovieView());
    EXPECT_EQ(player->contentURL(), address);
    EXPECT_EQ(player->movieSourceType(), media::MovieSourceType::File);
    EXPECT_FALSE(player->useApplicationAudioSession());
    EXPECT_TRUE(player->shouldAutoplay());
    EXPECT_EQ(player->view()->backgroundColor(), ui::Color::blackColor());
    EXPECT_EQ(player->backgroundView()->backgroundColor(), ui::Color::blackColor());

    const auto overlay = viewer->overlayView();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay, player->view()->controlsOverlay());
    const auto& container = viewer->adView();
    EXPECT_EQ(container->superview(), overlay);
    EXPECT_EQ(overlay->subviews().back(), container) << "in front of the controls";
    EXPECT_TRUE(container->isExclusiveTouch());
    EXPECT_EQ(container->frame(), ui::Rect(10, 120, 300, 250)) << "x (320 - 300) / 2, y (480 - 300) / 1.5";
    using namespace ui::Autoresizing;
    // All four margins flex but neither width nor height does, so the container keeps its 300 by
    // 250 size when the overlay is resized.
    EXPECT_EQ(container->autoresizingMask(),
              FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    EXPECT_FALSE(viewer->rectangleAdView()->isRefreshPaused()) << "resumed after the presentation paused it";
    EXPECT_TRUE(viewer->bannerAdView()->isRefreshPaused()) << "the viewer left the screen";
    ASSERT_TRUE(viewer->rectStatusTimer());
    EXPECT_EQ(viewer->rectStatusTimer()->timeInterval(), 1);
    ASSERT_TRUE(viewer->rectAdBigTimer());
    EXPECT_EQ(viewer->rectAdBigTimer()->timeInterval(), 10);
    // An ordinary ten-second timer would first be due ten seconds on. This one is due already,
    // which is why the other cases advance by 0.01 to let it run.
    EXPECT_LE(viewer->rectAdBigTimer()->fireDate(), loop.now()) << "first firing at once";
    // Play has used up the address that was set for the sheet.
    EXPECT_TRUE(viewer->string().empty());
    ASSERT_TRUE(waitUntilPlaying(player));
}

TEST_F(SiteViewPlaybackTest, TheRectanglePausesWithinASecondOfTheControlsHidingAndResumesWithinASecondOfTheirShowing) {
    openPage();
    auto player = play(clip("long.mp4", 20));
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitUntilPlaying(player));
    const auto overlay = viewer->overlayView();
    advance(0.01);
    EXPECT_TRUE(rectangleRunning());

    tap(kOnThePicture);
    ASSERT_TRUE(overlay->isHidden());
    // Together with the 0.01 above this makes one full second, just enough for the status timer's
    // first firing to notice the hidden controls.
    advance(0.99);
    EXPECT_TRUE(rectanglePaused());
    tap(kOnThePicture);
    ASSERT_FALSE(overlay->isHidden());
    advance(1);
    EXPECT_TRUE(rectangleRunning());

    // The controls hide by themselves while the clip plays; the rectangle follows.
    advance(media::MoviePlayerView::kControlsHideDelay);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(rectanglePaused());
}

TEST_F(SiteViewPlaybackTest, AClosedRectangleComesBackAtTheRestartedControlsCheckFiveSecondsLater) {
    openPage();
    auto player = play(clip("long.mp4", 20));
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitUntilPlaying(player));
    advance(0.01);
    const auto& container = viewer->adView();
    std::shared_ptr<ui::View> closeButton;
    // The container has no accessor for its close button, so it is found by type among the
    // subviews.
    for (const auto& subview : container->subviews())
        if (std::dynamic_pointer_cast<ui::Button>(subview)) closeButton = subview;
    ASSERT_TRUE(closeButton);
    // Kept here because the viewer drops its own pointer on closing, and the old timer must still
    // be seen to be invalid.
    auto firstCheck = viewer->rectAdBigTimer();
    tapViewIn(closeButton);
    EXPECT_TRUE(container->isHidden()) << "at once";
    EXPECT_TRUE(rectanglePaused());
    EXPECT_EQ(viewer->rectAdBigTimer(), nullptr);
    EXPECT_FALSE(firstCheck->isValid());

    // 4.9 and then 0.2 seconds put the checks on both sides of the five-second delay.
    advance(4.9);
    EXPECT_TRUE(container->isHidden());
    advance(0.2);
    EXPECT_FALSE(container->isHidden());
    ASSERT_TRUE(viewer->rectAdBigTimer());
    EXPECT_EQ(container->superview(), viewer->overlayView());
    // The controls hid by themselves meanwhile, so the rectangle waits for them.
    EXPECT_TRUE(viewer->overlayView()->isHidden());
    EXPECT_TRUE(rectanglePaused());
    // Showing the controls is not enough by itself: the rectangle resumes at the next status
    // check, at most a second later.
    tap(kOnThePicture);
    advance(1);
    EXPECT_TRUE(rectangleRunning());
}

TEST_F(SiteViewPlaybackTest, PlaybackFinishedRemovesTheContainerAndBothTimersStopAtTheirNextFiring) {
    openPage();
    auto player = play(clip("short.mp4", 1));
    advance(0.01);
    // Copies of both timers, so their validity can still be read once the viewer has let go of
    // them.
    auto status = viewer->rectStatusTimer();
    auto controls = viewer->rectAdBigTimer();
    ASSERT_TRUE(status && controls);
    // The viewer drops its movie view when the clip ends, so this waits for the finish to be
    // handled, not merely for the last frame.
    ASSERT_TRUE(loop.runUntil([&] { return !viewer->theMovieView(); }, kPlaybackBound));
    EXPECT_EQ(viewer->adView()->superview(), nullptr);
    EXPECT_TRUE(viewer->rectangleAdView()->isRefreshPaused());
    EXPECT_FALSE(viewer->rectangleADPaused()) << "left as it was";
    EXPECT_TRUE(status->isValid());
    EXPECT_TRUE(controls->isValid());
    // The dismissal is still queued at this point; running the loop and ending the animations
    // completes it without moving the manual clock.
    loop.runPending();
    settle();
    EXPECT_TRUE(window->presentedControllers().empty()) << "the player dismissed itself";

    // Reaches 1.01 seconds, past the status timer's next firing, which finds the playback over,
    // sets the flag and ends the timer.
    advance(1);
    EXPECT_FALSE(status->isValid());
    EXPECT_TRUE(viewer->rectangleADPaused());
    EXPECT_TRUE(controls->isValid());
    // The controls timer fired at 0 and is next due at 10; 0.01 + 1 + 9 is 10.01, so it gets just
    // that one firing in which to stop.
    advance(9);
    EXPECT_FALSE(controls->isValid());
    EXPECT_EQ(viewer->rectStatusTimer(), nullptr);
}

TEST_F(SiteViewPlaybackTest, ASecondPlayMovesTheContainerIntoTheNewOverlayWithANewPairOfTimers) {
    openPage();
    const std::string address = clip("long.mp4", 20);
    auto first = play(address);
    ASSERT_TRUE(waitUntilPlaying(first));
    advance(0.01);
    auto firstStatus = viewer->rectStatusTimer();
    auto firstControls = viewer->rectAdBigTimer();
    tapViewIn(first->view()->controlsOverlay()->doneButton());
    EXPECT_EQ(viewer->theMovieView(), nullptr) << "Done finishes the playback";
    EXPECT_EQ(viewer->adView()->superview(), nullptr);
    loop.runPending();
    settle();
    ASSERT_TRUE(window->presentedControllers().empty());

    auto second = play(address);
    ASSERT_TRUE(second);
    // The first player is still held here, so the new one cannot merely be reusing its memory
    // address.
    EXPECT_NE(second, first);
    EXPECT_EQ(viewer->adView()->superview(), second->view()->controlsOverlay());
    // The clock has not moved since Done, so these timers did not stop by firing: the second Play
    // ended them. Otherwise two pairs would act on the same rectangle.
    EXPECT_FALSE(firstStatus->isValid());
    EXPECT_FALSE(firstControls->isValid());
    ASSERT_TRUE(viewer->rectStatusTimer() && viewer->rectAdBigTimer());
    EXPECT_TRUE(viewer->rectAdBigTimer()->isValid());
    ASSERT_TRUE(waitUntilPlaying(second));
}

TEST_F(SiteViewPlaybackTest, AnotherPlayersFinishChangesNothingInTheViewer) {
    openPage();
    const std::string address = clip("short.mp4", 1);
    // Plays a clip to its end in a player the viewer knows nothing about. An ASSERT failing in
    // here leaves only the lambda, not the test.
    auto elsewhere = [&] {
        auto downloads = media::MoviePlayerViewController::create(address);
        auto player = downloads->moviePlayer();
        ASSERT_TRUE(loop.runUntil([&] { return player->finishReason().has_value(); }, kPlaybackBound));
    };
    elsewhere();
    EXPECT_EQ(viewer->adView()->superview(), nullptr);
    EXPECT_FALSE(viewer->rectangleADPaused());

    auto own = play(clip("long.mp4", 20));
    ASSERT_TRUE(waitUntilPlaying(own));
    advance(0.01);
    // The viewer now has a player of its own, so it must tell whose finish it hears. Reacting to
    // any finish would drop its movie view and pull the container out of the overlay.
    elsewhere();
    EXPECT_EQ(viewer->theMovieView()->moviePlayer(), own);
    EXPECT_EQ(viewer->adView()->superview(), viewer->overlayView());
    EXPECT_TRUE(rectangleRunning());
}

class SiteViewBannerTest : public SiteViewTest {
protected:
    bool bannerInFront() const {
        return viewer->view()->subviews().back() == viewer->mainAdView() && !viewer->mainAdView()->isHidden() &&
               viewer->mainAdView()->isUserInteractionEnabled();
    }
    // A closed banner is not hidden: it goes to the back of the stack, under the page, and stops
    // taking touches.
    bool bannerBehind() const {
        return viewer->view()->subviews().front() == viewer->mainAdView() && !viewer->mainAdView()->isHidden() &&
               !viewer->mainAdView()->isUserInteractionEnabled();
    }
    void tapClose() {
        const auto& button = viewer->adCloseButton();
        const ui::Rect f = button->bounds();
        tap(button->convertPointTo({f.midX(), f.midY()}, nullptr));
        settle();
    }
};

TEST_F(SiteViewBannerTest, TheFirstLoadOfEitherAdBringsTheBannerOverThePageInPlaceOfTheBar) {
    // Each round opens a new window and viewer, so the second load is again a first one.
    for (const bool fromRectangle : {false, true}) {
        SCOPED_TRACE(fromRectangle ? "the rectangle's load" : "the banner's load");
        openPage();
        EXPECT_FALSE(nav->isNavigationBarHidden());
        EXPECT_TRUE(viewer->mainAdView()->isHidden()) << "no banner before a load";
        // Paused beforehand, so that finding it running afterwards proves the load resumed it.
        viewer->bannerAdView()->pauseRefresh();
        viewer->adViewDidLoadAd(fromRectangle ? *viewer->rectangleAdView() : *viewer->bannerAdView());
        settle();
        EXPECT_TRUE(nav->isNavigationBarHidden());
        EXPECT_TRUE(bannerInFront()) << "even over the page still loading";
        EXPECT_FALSE(viewer->bannerAdView()->isRefreshPaused());
        EXPECT_TRUE(viewer->Showing());
        EXPECT_TRUE(viewer->adShown());
    }
}

TEST_F(SiteViewBannerTest, AClosedBannerComesBackTwentySecondsAfterEveryClose) {
    openPage();
    ASSERT_TRUE(waitForPage(page("1001")));
    viewer->adViewDidLoadAd(*viewer->bannerAdView());
    settle();
    // The second round shows that closing starts the delay anew, not just the first time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tapClose();
        EXPECT_TRUE(bannerBehind());
        EXPECT_FALSE(nav->isNavigationBarHidden());
        EXPECT_TRUE(viewer->bannerAdView()->isRefreshPaused());
        EXPECT_FALSE(viewer->Showing());
        ASSERT_TRUE(viewer->adTimer());
        // A load while the banner is closed must not cut the twenty seconds short.
        viewer->adViewDidLoadAd(*viewer->bannerAdView());
        EXPECT_TRUE(bannerBehind()) << "later loads change nothing";

        // 19.9 and then 0.2 seconds bracket the twenty-second delay.
        advance(19.9);
        EXPECT_FALSE(viewer->Showing());
        advance(0.2);
        settle();
        EXPECT_TRUE(viewer->Showing());
        EXPECT_TRUE(bannerInFront());
        EXPECT_TRUE(nav->isNavigationBarHidden());
        EXPECT_FALSE(viewer->bannerAdView()->isRefreshPaused());
        EXPECT_EQ(viewer->adTimer(), nullptr);
    }
}

TEST_F(SiteViewBannerTest, ABannerClosedBeforeATabSwitchComesBackOverTheViewerShownAgain) {
    openPage();
    ASSERT_TRUE(waitForPage(page("1001")));
    viewer->adViewDidLoadAd(*viewer->bannerAdView());
    settle();
    tapClose();
    tabs->setSelectedIndex(1);
    settle();
    advance(5);
    tabs->setSelectedIndex(0);
    settle();
    EXPECT_FALSE(nav->isNavigationBarHidden()) << "its appearance shows the bar";
    EXPECT_FALSE(viewer->Showing());
    // 5 + 15.1 is 20.1 seconds since the close, so the delay ran on while the other tab was
    // showing. Had it restarted on return, only 15.1 would have passed and the banner would still
    // be behind.
    advance(15.1);
    settle();
    EXPECT_TRUE(viewer->Showing());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(bannerInFront());
}

}  // namespace
