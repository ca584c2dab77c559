/*
 * Plays short clips made by ffmpeg through the real movie player and checks its states,
 * notifications, controls overlay, picture, network sources and failures. The fixture owns a 320
 * by 480 window with a presenting controller, while filePlayer builds a player that starts by
 * itself. Two kinds of time are in play: interface animations and timers are moved by hand through
 * the driver, but playback has to be waited for on the main run loop. Tests therefore alternate
 * between finishAnimations or advance and waitFor or runUntil, and compare the recorded
 * notifications as an exact ordered list.
 */
#include "platform/media/AudioSession.h"
#include "platform/media/MovieControlsOverlay.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerNotifications.h"
#include "platform/media/MoviePlayerView.h"
#include "platform/media/MoviePlayerViewController.h"

#include "tests/support/FreshProcess.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestClip.h"
#include "tests/support/TestHttpServer.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using media::MovieFinishReason;
using media::MoviePlaybackState;
using media::MoviePlayerController;
using media::MoviePlayerNotifications;
using media::MoviePlayerViewController;
namespace fs = std::filesystem;

namespace {

// Real playback runs on the real clock; these bound the waits for it.
constexpr core::TimeInterval kStartBound = 20;
// This is longer than the start bound because these waits cover opening a source and then playing
// it out, or giving up on it.
constexpr core::TimeInterval kEndBound = 30;

class MoviePlayer : public ::testing::Test {
protected:
    // The loop belongs to the process and not to the fixture, so work still queued when a test
    // body ends is not discarded with it.
    core::RunLoop& loop = core::RunLoop::main();
    TemporaryFolder folder{"movie-player-test"};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::unique_ptr<ui::TestDriver> driver;
    // Filled by the observers that record() installs and not cleared by the fixture; a test that
    // wants just the effects of one action calls record() right before that action.
    std::vector<std::string> log;

    // The manual clock is in place before the window and the driver are built, so whatever they
    // schedule starts out on it.
    void SetUp() override {
        FreshProcess::useManualClock();
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::TestDriver>(window, 1);
    }
    // Running animations are completed while the window still exists. The driver was built on the
    // window, so it is released first.
    void TearDown() override {
        driver->finishAnimations();
        // The observers capture this fixture, and the default centre outlives it. Without the
        // removal a late notification would write into a destroyed log.
        core::NotificationCenter::defaultCenter().removeObserver(this);
        driver.reset();
        window.reset();
        presenter.reset();
    }

    // Makes a clip of the given length in the temporary folder and returns its address as a file
    // URL. It uses EXPECT because gtest's ASSERT macros need a function that returns void; the
    // test goes on and fails later if ffmpeg could not make the clip.
    std::string clip(const std::string& name, double seconds) {
        const fs::path path = folder / name;
        EXPECT_TRUE(TestClip::make(path, seconds)) << "ffmpeg could not make " << path;
        return core::Url::fileUrl(path.string()).toString();
    }

    // Every player notification, as "name:state" with the short name, in the order they come.
    void record(const MoviePlayerController* only = nullptr) {
        auto& center = core::NotificationCenter::defaultCenter();
        const std::vector<std::pair<const char*, const char*>> names{
            {MoviePlayerNotifications::loadStateDidChange, "load"},
            {MoviePlayerNotifications::playbackStateDidChange, "state"},
            {MoviePlayerNotifications::nowPlayingMovieDidChange, "now-playing"},
            {MoviePlayerNotifications::didExitFullscreen, "exit-full-screen"},
            {MoviePlayerNotifications::playbackDidFinish, "finish"}};
        for (const auto& [name, shortName] : names) {
            // Turning shortName into a std::string makes the comparisons below compare text; with
            // const char* they would compare pointers. A null "only" is passed on when the caller
            // names no player.
            center.addObserver(this, name, only, [this, shortName = std::string(shortName)](const core::Notification& n) {
                auto* player = static_cast<const MoviePlayerController*>(n.object);
                std::string entry = shortName;
                // The state is read when the notification is delivered and does not come from the
                // notification itself, so the entry shows what the player reports at that moment.
                if (shortName == "state") entry += ":" + std::to_string(int(player->playbackState()));
                // The finish notification carries its reason in userInfo. A payload of another
                // type would make any_cast throw, which fails the test.
                if (shortName == "finish") entry += ":" + std::to_string(int(std::any_cast<MovieFinishReason>(n.userInfo)));
                log.push_back(entry);
            });
        }
    }

    // Looks at the present state and not at a transition, so it fits states that last. The result
    // is false when the bound passes first, which the callers turn into a failure.
    bool waitFor(const std::shared_ptr<MoviePlayerController>& player, MoviePlaybackState state,
                 core::TimeInterval bound = kStartBound) {
        return loop.runUntil([&] { return player->playbackState() == state; }, bound);
    }
};

// Autoplay is on, so callers wait for Playing without calling play(). Some tests keep just the
// player: the controller then goes at the end of that statement, and the copied pointer carries
// the player on.
std::shared_ptr<MoviePlayerViewController> filePlayer(const std::string& address) {
    auto controller = MoviePlayerViewController::create(address);
    const auto& player = controller->moviePlayer();
    player->setMovieSourceType(media::MovieSourceType::File);
    player->setUseApplicationAudioSession(false);
    player->setShouldAutoplay(true);
    return controller;
}

// These are built with the same integer cast as the entries in record(), so a change in the
// numbering of the states does not break the comparisons.
const std::string kPlaying = "state:" + std::to_string(int(MoviePlaybackState::Playing));
const std::string kPaused = "state:" + std::to_string(int(MoviePlaybackState::Paused));
const std::string kStopped = "state:" + std::to_string(int(MoviePlaybackState::Stopped));
std::string finish(MovieFinishReason reason) { return "finish:" + std::to_string(int(reason)); }

// Follows one clip of a second from presentation to dismissal, including who owns the controller
// on the way.
TEST_F(MoviePlayer, PresentedFullScreenPlaysTheFileToItsEndAndDismissesItself) {
    auto controller = filePlayer(clip("short.mp4", 1));
    std::weak_ptr<MoviePlayerViewController> weak = controller;
    auto player = controller->moviePlayer();
    record();
    ASSERT_TRUE(media::presentMoviePlayerViewControllerAnimated(*presenter, controller));
    // From here the test holds the controller weakly, so the presentation has to keep it alive. A
    // strong pointer left in the test would make the expiry check at the end fail.
    controller.reset();
    driver->finishAnimations();
    ASSERT_EQ(presenter->presentedViewController(), weak.lock());
    EXPECT_EQ(weak.lock()->view()->frame(), window->bounds()) << "over the whole window, status bar included";
    EXPECT_EQ(player->view()->superview(), weak.lock()->view());

    // The reason may be set before the last notification has gone out. Running the pending work
    // afterwards brings exit-full-screen into the log before it is compared.
    ASSERT_TRUE(loop.runUntil([&] { return player->finishReason().has_value(); }, kEndBound));
    loop.runPending();
    EXPECT_EQ(log, (std::vector<std::string>{"load", "now-playing", kPlaying, kStopped,
                                             finish(MovieFinishReason::PlaybackEnded), "exit-full-screen"}));
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    EXPECT_TRUE(player->isPreparedToPlay());
    // The dismissal is animated too, and the presenter lets the controller go once the driver has
    // run that animation out.
    driver->finishAnimations();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_TRUE(weak.expired()) << "the presenter let the controller go";
}

// The rate reads 0 while nothing runs, and a speed set earlier does not survive a pause: 2 becomes
// 0 on pause(), and play() then gives 1 and not 2.
TEST_F(MoviePlayer, RateFollowsTheSpeedUntilPlayStartsAgainAtTheNormalRate) {
    auto controller = filePlayer(clip("long.mp4", 8));
    auto player = controller->moviePlayer();
    EXPECT_EQ(player->currentPlaybackRate(), 0) << "nothing plays before the address is open";
    ASSERT_TRUE(waitFor(player, MoviePlaybackState::Playing));
    EXPECT_EQ(player->currentPlaybackRate(), 1);
    EXPECT_EQ(MoviePlayerController::playingPlayer(), player);

    player->setCurrentPlaybackRate(2);
    EXPECT_EQ(player->currentPlaybackRate(), 2);
    player->pause();
    ASSERT_TRUE(waitFor(player, MoviePlaybackState::Paused));
    EXPECT_EQ(player->currentPlaybackRate(), 0);
    EXPECT_EQ(MoviePlayerController::playingPlayer(), nullptr);
    player->play();
    ASSERT_TRUE(waitFor(player, MoviePlaybackState::Playing));
    EXPECT_EQ(player->currentPlaybackRate(), 1) << "play() runs at the normal rate";
    player->setCurrentPlaybackRate(0.5f);
    EXPECT_EQ(player->currentPlaybackRate(), 0.5f);

    // Recording starts after playback is under way, so the two entries expected below come from
    // stop() alone. No run loop turn lies between stop() and the check, which is what shows that
    // both are sent synchronously.
    record(player.get());
    player->stop();
    EXPECT_EQ(log, (std::vector<std::string>{kStopped, finish(MovieFinishReason::UserExited)})) << "at once";
    player->stop();
    EXPECT_EQ(log.size(), 2u) << "a stopped player has nothing to stop";
}

// Both players use the same file, so it is the player that is exclusive and not the clip. The test
// goes both ways: the second takes over from the first, then the first takes playback back.
TEST_F(MoviePlayer, OnlyOnePlayerPlaysAtATime) {
    const std::string address = clip("long.mp4", 8);
    auto first = filePlayer(address)->moviePlayer();
    ASSERT_TRUE(waitFor(first, MoviePlaybackState::Playing));
    auto second = filePlayer(address)->moviePlayer();
    ASSERT_TRUE(waitFor(second, MoviePlaybackState::Playing));
    // This is a wait of its own because the pause of the first player need not be visible yet when
    // the second reports Playing.
    ASSERT_TRUE(waitFor(first, MoviePlaybackState::Paused)) << "the second player's start pauses the first";
    first->play();
    ASSERT_TRUE(waitFor(second, MoviePlaybackState::Paused));
    ASSERT_TRUE(waitFor(first, MoviePlaybackState::Playing));
    EXPECT_EQ(MoviePlayerController::playingPlayer(), first);
}

TEST_F(MoviePlayer, ControlsOverlayLiesThreeLevelsDownAndShowsAndHidesWithTapsAndTime) {
    auto controller = filePlayer(clip("long.mp4", 8));
    auto player = controller->moviePlayer();
    ASSERT_TRUE(media::presentMoviePlayerViewControllerAnimated(*presenter, controller));
    driver->finishAnimations();

    // The first subview of the player's view holds the overlay, three levels below the controller's view.
    auto overlay = player->view()->subviews().front()->viewWithTag(media::MovieControlsOverlay::kTag);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->className(), "MPFullScreenVideoOverlay");
    // Collects the views exactly three levels below the controller's view, so the search fails if
    // the overlay moves up or down a level.
    std::vector<std::shared_ptr<ui::View>> thirdLevel;
    for (const auto& a : controller->view()->subviews())
        for (const auto& b : a->subviews())
            for (const auto& c : b->subviews()) thirdLevel.push_back(c);
    EXPECT_NE(std::find(thirdLevel.begin(), thirdLevel.end(), overlay), thirdLevel.end());
    EXPECT_NE(overlay->description().find("MPFullScreenVideoOverlay"), std::string::npos);
    EXPECT_EQ(player->backgroundView()->superview(), player->view()->subviews().front());

    // Half of 320 by 480, the centre of the window, where the tap falls on the overlay and not on
    // one of its buttons.
    const ui::Point middle{160, 240};
    EXPECT_FALSE(overlay->isHidden());
    driver->tap(nullptr, middle);
    EXPECT_TRUE(overlay->isHidden());
    driver->tap(nullptr, middle);
    EXPECT_FALSE(overlay->isHidden());

    ASSERT_TRUE(waitFor(player, MoviePlaybackState::Playing));
    // One tap hides the controls and the next shows them again, which restarts the countdown at a
    // known moment. Advancing by the delay less 0.5 stops just short of it, and the last 0.5
    // reaches it.
    driver->tap(nullptr, middle);
    driver->tap(nullptr, middle);
    driver->advance(media::MoviePlayerView::kControlsHideDelay - 0.5);
    EXPECT_FALSE(overlay->isHidden());
    driver->advance(0.5);
    EXPECT_TRUE(overlay->isHidden()) << "the controls hide by themselves while the movie plays";

    player->pause();
    ASSERT_TRUE(waitFor(player, MoviePlaybackState::Paused));
    // The controls had hidden themselves, so this tap shows them. Twice the delay then passes to
    // show that no countdown runs while paused.
    driver->tap(nullptr, middle);
    driver->advance(media::MoviePlayerView::kControlsHideDelay * 2);
    EXPECT_FALSE(overlay->isHidden()) << "paused, they stay";

    // A tap on a control is the control's alone; a tap on something laid into the overlay too.
    const auto& playPause = player->view()->controlsOverlay()->playPauseButton();
    // The tap resumes playback, and the overlay staying visible shows that the same tap did not
    // toggle it as well.
    driver->tap(playPause.get(), {30, 15});
    ASSERT_TRUE(waitFor(player, MoviePlaybackState::Playing));
    EXPECT_FALSE(overlay->isHidden());
    auto laidIn = ui::View::create({100, 100, 100, 100});
    overlay->addSubview(laidIn);
    driver->tap(laidIn.get(), {50, 50});
    EXPECT_FALSE(overlay->isHidden());

    // Starting the record here leaves out the earlier pauses and starts, so the list holds just
    // what the Done button causes.
    record(player.get());
    driver->tap(player->view()->controlsOverlay()->doneButton().get(), {30, 15});
    loop.runPending();
    EXPECT_EQ(log, (std::vector<std::string>{kStopped, finish(MovieFinishReason::UserExited), "exit-full-screen"}));
    driver->finishAnimations();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(MoviePlayer, WithVideoRenderingTheViewShowsTheFrames) {
    // The outputs are set on the class and not on one player, so this comes before the player is
    // made.
    MoviePlayerController::setOutputs(MoviePlayerController::Outputs::Picture);
    auto player = filePlayer(clip("picture.mp4", 4))->moviePlayer();
    const auto& video = player->view()->videoView();
    ASSERT_TRUE(loop.runUntil([&] { return video->image() != nullptr; }, kStartBound));
    const auto& image = video->image();
    EXPECT_EQ(image->pixelWidth(), 64);
    EXPECT_EQ(image->pixelHeight(), 48);
    bool colourful = false;
    // Walks along row 24, the middle of the 48 rows, and stops at the first pixel that is not
    // black. The top byte is alpha, the lower three are the colour.
    for (int x = 0; x < 64 && !colourful; ++x) {
        const std::uint32_t pixel = image->pixel(x, 24);
        EXPECT_EQ(pixel >> 24, 0xFFu) << "opaque";
        colourful = (pixel & 0xFFFFFF) != 0;
    }
    EXPECT_TRUE(colourful);
    // The copy keeps the first picture alive, so a later one cannot reuse its address and the
    // pointer comparison below stays meaningful.
    auto first = image;
    ASSERT_TRUE(loop.runUntil([&] { return video->image() != first; }, kStartBound)) << "the picture moves on";
}

TEST_F(MoviePlayer, PlaysTheDemoCataloguesMediaOverTheNetworkThroughRedirectsWhateverTheExtension) {
    catalogue_server::CatalogueServer server;
    server.start();
    for (const char* path : {"/media/1001.mp4", "/redirect/1002.mov", "/media/1004.mp3"}) {
        SCOPED_TRACE(path);
        auto player = filePlayer(server.baseUrl() + path)->moviePlayer();
        ASSERT_TRUE(waitFor(player, MoviePlaybackState::Playing));
        EXPECT_EQ(player->loadState(), media::MovieLoadStatePlayable | media::MovieLoadStatePlaythroughOK);
        // Stopped before the next path is tried, so each pass begins with no player running.
        player->stop();
    }
}

TEST_F(MoviePlayer, WhatCannotBePlayedFinishesWithAnErrorAndDismisses) {
    const fs::path garbage = folder / "garbage.mp4";
    // The unnamed stream closes at the end of this statement, so all 4096 bytes are on disk before
    // a player opens the file.
    std::ofstream(garbage) << std::string(4096, 'x');
    struct Case {
        const char* name;
        std::string address;
    };
    const std::vector<Case> cases{
        {"not media", core::Url::fileUrl(garbage.string()).toString()},
        {"no such file", core::Url::fileUrl((folder / "missing.mp4").string()).toString()},
        {"nothing listens", "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/none.mp4"},
    };
    // The cases share one presenter, so each has to be fully dismissed before the next can be
    // presented; the last check of the loop body covers that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = filePlayer(c.address);
        auto player = controller->moviePlayer();
        ASSERT_TRUE(media::presentMoviePlayerViewControllerAnimated(*presenter, controller));
        driver->finishAnimations();
        ASSERT_TRUE(loop.runUntil([&] { return player->finishReason().has_value(); }, kEndBound));
        EXPECT_EQ(*player->finishReason(), MovieFinishReason::PlaybackError);
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
        loop.runPending();
        driver->finishAnimations();
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
    }
}

// An unknown category is refused and leaves the current one in place. The first check needs a
// session whose category has not been changed earlier in the process, since the instance is
// shared.
TEST(AudioSession, TakesTheKnownCategoriesAndKeepsItsActivation) {
    auto& session = media::AudioSession::sharedInstance();
    EXPECT_EQ(session.category(), media::AudioSession::kCategorySoloAmbient);
    EXPECT_FALSE(session.setCategory("AVAudioSessionCategoryNone"));
    EXPECT_EQ(session.category(), media::AudioSession::kCategorySoloAmbient);
    EXPECT_TRUE(session.setCategory(media::AudioSession::kCategoryPlayback));
    EXPECT_TRUE(session.setActive(true));
    EXPECT_EQ(session.category(), media::AudioSession::kCategoryPlayback);
    EXPECT_TRUE(session.isActive());
}

}  // namespace
