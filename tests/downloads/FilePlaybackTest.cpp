/*
 * Plays a generated clip through the playback object and checks the player, the audio session and
 * the rate slider laid over the player's controls. The fixture shows a key window with a
 * presenter; each test calls play and then reads back the movie view and slider that playback
 * holds. A player reports its state in its own time, so tests run the main loop until the expected
 * state and rate appear, within a bound. The helpers ask playback for its objects on every call
 * and so follow a second play to its new player and slider.
 */
#include "downloads/FilePlayback.h"

#include "platform/core/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MovieControlsOverlay.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerView.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestClip.h"

#include <gtest/gtest.h>

using media::MoviePlaybackState;

namespace {

constexpr core::TimeInterval kBound = 20;  // real playback: the longest wait for a player to report

class Playback : public ::testing::Test {
protected:
    core::RunLoop& loop = core::RunLoop::main();
    TemporaryFolder folder{"file-playback"};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::shared_ptr<FilePlayback> playback = std::make_shared<FilePlayback>();
    std::unique_ptr<ui::TestDriver> driver;
    std::string path;

    void SetUp() override {
        FreshProcess::useManualClock();
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::TestDriver>(window, 1);
        path = (folder / "clip.mp4").string();
        // Comes last because a failed assertion here skips the test body but still runs TearDown,
        // which uses the driver.
        ASSERT_TRUE(TestClip::make(path, 20));
    }
    void TearDown() override {
        // There is no movie view if the test body never reached play, for example after a failed
        // SetUp.
        if (playback->theMovieView()) playback->theMovieView()->moviePlayer()->stop();
        driver->finishAnimations();
    }
    // Valid only after play, since the movie view is used unchecked.
    std::shared_ptr<media::MoviePlayerController> player() const { return playback->theMovieView()->moviePlayer(); }
    // The cast is unchecked, so the view with tag 12345 has to be a Label.
    std::string label() const {
        return std::static_pointer_cast<ui::Label>(playback->mySlider()->viewWithTag(12345))->text();
    }
    // State and rate are tested together because a player can already be playing at the normal
    // rate before the slider's rate is back. Exact comparison works as the rates used, 1.0 and
    // 1.5, have exact float values.
    bool playingAt(float rate) {
        return loop.runUntil([&] {
            return player()->playbackState() == MoviePlaybackState::Playing && player()->currentPlaybackRate() == rate;
        }, kBound);
    }
    // Drags the thumb far past one end of the track and lets it go; answers what the label showed meanwhile.
    std::string dragThumbTo(float dx) {
        auto slider = playback->mySlider();
        // The thumb's place is read only once animations and layout are done; otherwise the touch
        // could begin where the thumb no longer is.
        driver->finishAnimations();
        ui::View::flushPendingLayouts();
        const ui::Rect thumb = slider->thumbRect();
        const ui::Point from = slider->convertPointTo({thumb.midX(), thumb.midY()}, nullptr);
        window->handleTouch(7, ui::TouchPhase::Began, from);
        // With dx = 600 the finger goes 300 and then 600 points right, beyond a window 320 wide,
        // so the value must stop at the track's end.
        window->handleTouch(7, ui::TouchPhase::Moved, {from.x + dx / 2, from.y});
        window->handleTouch(7, ui::TouchPhase::Moved, {from.x + dx, from.y});
        // Taken before the finger lifts, to show that moving alone changes neither text nor rate.
        // std::to_string writes six decimals, hence "1.000000" in the expected strings.
        std::string meanwhile = label() + " at " + std::to_string(player()->currentPlaybackRate());
        window->handleTouch(7, ui::TouchPhase::Ended, {from.x + dx, from.y});
        return meanwhile;
    }
};

}  // namespace

TEST_F(Playback, PlaysTheFileFullScreenWithANewSliderAtOneEveryTime) {
    playback->play(*presenter, path);
    auto first = playback->theMovieView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(presenter->presentedViewController(), first);
    EXPECT_EQ(media::AudioSession::sharedInstance().category(), media::AudioSession::kCategoryPlayback);
    EXPECT_TRUE(media::AudioSession::sharedInstance().isActive());
    EXPECT_EQ(player()->movieSourceType(), media::MovieSourceType::File);
    EXPECT_FALSE(player()->useApplicationAudioSession());
    EXPECT_TRUE(player()->shouldAutoplay());
    EXPECT_EQ(player()->view()->backgroundColor(), ui::Color::blackColor());
    EXPECT_EQ(player()->backgroundView()->backgroundColor(), ui::Color::blackColor());

    auto slider = playback->mySlider();
    ASSERT_NE(slider, nullptr);
    auto overlay = player()->view()->controlsOverlay();
    EXPECT_EQ(slider->superview(), overlay);
    // The slider starts 70% down the overlay with a 20-point margin on either side, which is where
    // the 40 comes from.
    EXPECT_EQ(slider->frame(), ui::Rect(20, 0.7f * overlay->bounds().height(), overlay->bounds().width() - 40, 20));
    EXPECT_EQ(label(), "1.00x");
    ASSERT_TRUE(playingAt(1.0f));

    // Another playback: a new player, and a new slider at 1.0 in its own overlay.
    playback->valueChanged(*slider);
    playback->theMovieView()->moviePlayer()->stop();
    driver->finishAnimations();
    playback->play(*presenter, path);
    // The old view and slider are still held by this test, so their addresses cannot be reused and
    // a differing pointer does mean a new object.
    EXPECT_NE(playback->theMovieView(), first);
    EXPECT_NE(playback->mySlider(), slider);
    EXPECT_EQ(playback->mySlider()->superview(), player()->view()->controlsOverlay());
    EXPECT_EQ(label(), "1.00x");
    EXPECT_TRUE(playingAt(1.0f));
}

TEST_F(Playback, TheSlidersEndsSetTheRateOnlyWhenLetGo) {
    playback->play(*presenter, path);
    ASSERT_TRUE(playingAt(1.0f));
    EXPECT_EQ(dragThumbTo(600), "1.00x at 1.000000");
    EXPECT_EQ(label(), "2.00x");
    // Read without waiting: letting go has to set the rate before the touch call returns.
    EXPECT_EQ(player()->currentPlaybackRate(), 2.0f);
    // The second drag starts from the thumb's new place at the right end, and 600 points left
    // again overshoots the track.
    EXPECT_EQ(dragThumbTo(-600), "2.00x at 2.000000");
    EXPECT_EQ(label(), "0.50x");
    EXPECT_EQ(player()->currentPlaybackRate(), 0.5f);
}

TEST_F(Playback, PausingAndPlayingAgainBringsTheSlidersRateBack) {
    playback->play(*presenter, path);
    ASSERT_TRUE(playingAt(1.0f));
    playback->mySlider()->setValue(1.5f);
    // The handler is called directly after setValue, in place of a finger letting go.
    playback->valueChanged(*playback->mySlider());
    EXPECT_EQ(label(), "1.50x");
    EXPECT_TRUE(playingAt(1.5f));
    player()->pause();
    // Waits for the reported pause, so that the following play really is a change from paused to
    // playing.
    ASSERT_TRUE(loop.runUntil([&] { return player()->playbackState() == MoviePlaybackState::Paused; }, kBound));
    player()->play();  // at the normal rate, until the player reports that it plays
    EXPECT_TRUE(playingAt(1.5f));
    EXPECT_EQ(label(), "1.50x");
}
