/*
 * Drives one libmpv core per playback and turns its events into the player's state, its
 * notifications and the picture in its view. open() makes the core and gives it a listener that
 * reaches the player weakly; the events then move the state through setPlaybackState(). finish()
 * drops the core and clears the opened flags, so the next play() opens the address anew. All
 * players share the weak `playing` pointer, through which a starting player finds the one it must
 * pause.
 */
#include "platform/media/MoviePlayerController.h"

#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "platform/media/MoviePlayerNotifications.h"
#include "platform/media/MoviePlayerView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <atomic>

namespace media {

namespace {

std::atomic<MoviePlayerController::Outputs> outputsForNewPlayers{MoviePlayerController::Outputs::None};
// Main thread only.
std::weak_ptr<MoviePlayerController> playing;

// libmpv takes a path for a file address; anything else it opens as it stands.
std::string mpvAddress(const std::string& contentURL) {
    // An address that does not parse is passed on unchanged too, not refused here.
    if (auto url = core::Url::parse(contentURL); url && url->isFileUrl()) return url->filePath();
    return contentURL;
}

}  // namespace

void MoviePlayerController::setOutputs(Outputs outputs) { outputsForNewPlayers = outputs; }
MoviePlayerController::Outputs MoviePlayerController::outputs() { return outputsForNewPlayers; }

// `playing` names a player from the moment it is about to start and is not cleared by a pause or a
// finish, so the state is checked as well: a player still loading gives null.
std::shared_ptr<MoviePlayerController> MoviePlayerController::playingPlayer() {
    auto player = playing.lock();
    return player && player->playbackState_ == MoviePlaybackState::Playing ? player : nullptr;
}

std::shared_ptr<MoviePlayerController> MoviePlayerController::create(std::string contentURL) {
    auto player = std::make_shared<MoviePlayerController>(Private{}, std::move(contentURL));
    // Weak, so a player dropped before the next turn is not kept alive just to be opened; opened_
    // is checked because play() or prepareToPlay() may have come first.
    core::RunLoop::main().post([weak = std::weak_ptr(player)] {
        if (auto player = weak.lock(); player && !player->opened_) player->open(!player->shouldAutoplay_);
    });
    return player;
}

MoviePlayerController::MoviePlayerController(Private, std::string contentURL)
    : contentURL_(std::move(contentURL)) {
    const auto screen = core::Device::current().mainScreenBounds();
    // The view is there from construction on, so the other methods use view_ without a null check.
    view_ = MoviePlayerView::create({0, 0, float(screen.width), float(screen.height)});
}

MoviePlayerController::~MoviePlayerController() = default;

const std::shared_ptr<ui::View>& MoviePlayerController::backgroundView() const { return view_->backgroundView(); }

void MoviePlayerController::prepareToPlay() {
    if (!opened_) open(!shouldAutoplay_);
}

// Sets opened_ before anything can fail, so that a second call cannot make another core before
// finish() clears it.
void MoviePlayerController::open(bool paused) {
    opened_ = true;
    restarted_ = false;
    std::weak_ptr<MoviePlayerController> weak = weak_from_this();
    // Wraps a method as a callback taking whatever arguments the event brings. The weak pointer
    // turns an event that comes after the player is gone into nothing; a strong one would tie the
    // player to the listener of a core it owns itself.
    auto call = [weak](auto method) {
        return [weak, method](auto... args) {
            if (auto player = weak.lock()) ((*player).*method)(args...);
        };
    };
    detail::MpvPlayer::Listener listener{
        .loaded = call(&MoviePlayerController::loaded),
        .playbackRestarted = call(&MoviePlayerController::playbackRestarted),
        .pauseChanged = call(&MoviePlayerController::pauseChanged),
        .ended = call(&MoviePlayerController::ended),
        .frameReady = call(&MoviePlayerController::showFrame),
    };
    const Outputs wanted = outputs();
    // The flags are picture, then sound: None gives false and false, Picture true and false,
    // PictureAndSound true and true.
    mpv_ = detail::MpvPlayer::create(wanted != Outputs::None, wanted == Outputs::PictureAndSound, std::move(listener));
    if (!mpv_) {
        // Reported from the run loop, not from inside the caller's play(). Until then opened_ is
        // true with no core, a state in which play(), pause() and stop() do nothing.
        core::RunLoop::main().post([weak] {
            if (auto player = weak.lock()) player->finish(MovieFinishReason::PlaybackError);
        });
        return;
    }
    if (!paused) becomePlaying();
    mpv_->load(mpvAddress(contentURL_), paused);
}

// Takes the place of the playing player. The pointer moves before the other is paused, so whatever
// the pause sets off already finds this player there; calling it again for the same player pauses
// nothing.
void MoviePlayerController::becomePlaying() {
    auto other = playing.lock();
    playing = weak_from_this();
    if (other && other.get() != this) other->pause();
}

// An unopened player is opened unpaused whatever shouldAutoplay_ says. On an open one the speed
// goes back to 1, dropping any rate set before.
void MoviePlayerController::play() {
    if (!opened_) {
        open(false);
        return;
    }
    if (!mpv_) return;
    becomePlaying();
    mpv_->setSpeed(1);
    mpv_->setPaused(false);
}

// Only asks the core; the state changes when pauseChanged() comes back. Without a core the request
// is not remembered.
void MoviePlayerController::pause() {
    if (mpv_) mpv_->setPaused(true);
}

// Finishes directly instead of waiting for an end event. With no core left a second call posts
// nothing.
void MoviePlayerController::stop() {
    if (!mpv_) return;
    finish(MovieFinishReason::UserExited);
}

float MoviePlayerController::currentPlaybackRate() const {
    return playbackState_ == MoviePlaybackState::Playing && mpv_ ? float(mpv_->speed()) : 0.f;
}

void MoviePlayerController::setCurrentPlaybackRate(float rate) {
    if (rate <= 0) {
        pause();
        return;
    }
    // A rate of 2 on an unopened player opens it unpaused, then sets the speed on the new core.
    // The speed is set before the pause is lifted, so playback does not resume at the old rate.
    if (!opened_) open(false);
    if (!mpv_) return;
    becomePlaying();
    mpv_->setSpeed(rate);
    mpv_->setPaused(false);
}

void MoviePlayerController::loaded() {
    loadState_ = MovieLoadStatePlayable | MovieLoadStatePlaythroughOK;
    post(MoviePlayerNotifications::loadStateDidChange);
    post(MoviePlayerNotifications::nowPlayingMovieDidChange);
}

void MoviePlayerController::playbackRestarted() {
    restarted_ = true;
    // Asks the core instead of assuming it plays, as it may have been opened paused or paused
    // while loading.
    setPlaybackState(mpv_ && mpv_->isPaused() ? MoviePlaybackState::Paused : MoviePlaybackState::Playing);
}

// Before playback has begun a pause change is ignored: a player opened paused stays Stopped until
// playbackRestarted() makes it Paused.
void MoviePlayerController::pauseChanged(bool paused) {
    if (restarted_) setPlaybackState(paused ? MoviePlaybackState::Paused : MoviePlaybackState::Playing);
}

void MoviePlayerController::ended(detail::MpvPlayer::EndReason reason) {
    finish(reason == detail::MpvPlayer::EndReason::Ended   ? MovieFinishReason::PlaybackEnded
           : reason == detail::MpvPlayer::EndReason::Error ? MovieFinishReason::PlaybackError
                                                           : MovieFinishReason::UserExited);
}

void MoviePlayerController::showFrame() {
    if (!mpv_ || !mpv_->renderFrame(frame_)) return;
    // Four bytes to a pixel with no padding, so a frame 640 wide has rows of 2560 bytes.
    view_->videoView()->setImage(
        ui::Image::fromPixels(frame_.pixels.data(), frame_.width, frame_.height, std::size_t(frame_.width) * 4));
}

// The view is told even when the state is the same, which starts its hide delay afresh; only a
// real change is posted. playbackState_ is set before the post, so observers read the new state.
void MoviePlayerController::setPlaybackState(MoviePlaybackState state) {
    if (state == MoviePlaybackState::Playing) becomePlaying();
    view_->setPlaying(state == MoviePlaybackState::Playing);
    if (state == playbackState_) return;
    playbackState_ = state;
    post(MoviePlayerNotifications::playbackStateDidChange);
}

void MoviePlayerController::finish(MovieFinishReason reason) {
    auto keepAlive = shared_from_this();  // observers may let the player go
    // The core goes with its threads; a later play() opens the address again.
    mpv_.reset();
    // Flags and reason are set before any post, so an observer that calls play() opens the address
    // again and one that reads finishReason() gets this finish. The state change is posted before
    // the finish.
    opened_ = false;
    restarted_ = false;
    finishReason_ = reason;
    setPlaybackState(MoviePlaybackState::Stopped);
    core::NotificationCenter::defaultCenter().post(MoviePlayerNotifications::playbackDidFinish, this, reason);
}

void MoviePlayerController::post(const char* name) {
    // An observer may drop the last reference to the player while the post is still running.
    auto keepAlive = shared_from_this();
    core::NotificationCenter::defaultCenter().post(name, this);
}

}  // namespace media
