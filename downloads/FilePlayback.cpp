/*
 * Starts a file in the full-screen player and keeps the slider's rate in force there. play()
 * builds the player, registers for its notifications, presents it, and then lays a slider over
 * each overlay that lacks one. The slider's action and the notification handler both end in
 * valueChanged(), which writes the rate to the player that the latest play() stored.
 */
#include "downloads/FilePlayback.h"

#include "downloads/RateSlider.h"
#include "shell/FilePlayer.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Url.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerNotifications.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"

// The registrations are keyed by the bare this pointer, so they have to go before the object does.
FilePlayback::~FilePlayback() { core::NotificationCenter::defaultCenter().removeObserver(this); }

void FilePlayback::play(ui::ViewController& presenter, const std::string& path) {
    auto& session = media::AudioSession::sharedInstance();
    session.setCategory(media::AudioSession::kCategoryPlayback);  // errors do not stop the playback
    session.setActive(true);

    theMovieView_ = makeFilePlayerViewController(core::Url::fileUrl(path).toString());

    observePlayers();
    media::presentMoviePlayerViewControllerAnimated(presenter, theMovieView_);

    // At once, while the player's controls are still laid out as it made them.
    for (const auto& overlay : RateSlider::overlaysWithoutSlider(*theMovieView_->view())) {
        mySlider_ = RateSlider::make(*overlay);
        // shared_from_this() works only while a shared_ptr owns this object.
        mySlider_->addTarget(shared_from_this(), &FilePlayback::valueChanged, ui::ControlEvent::ValueChanged);
        overlay->addSubview(mySlider_);
    }
}

void FilePlayback::observePlayers() {
    // Once: a second registration would only hear every notification twice.
    if (observing_) return;
    observing_ = true;
    // A strong reference here would keep the object alive through its own registration, and the
    // destructor that removes it would never run.
    std::weak_ptr<FilePlayback> weak = weak_from_this();
    for (const char* name : {media::MoviePlayerNotifications::loadStateDidChange,
                             media::MoviePlayerNotifications::playbackStateDidChange,
                             media::MoviePlayerNotifications::nowPlayingMovieDidChange,
                             media::MoviePlayerNotifications::didExitFullscreen}) {
        core::NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [weak](const core::Notification& n) {
            if (auto self = weak.lock()) self->moviePlayBackStateDidChange(n);
        });
    }
}

void FilePlayback::valueChanged(ui::Slider& slider) {
    RateSlider::showValue(slider);
    if (theMovieView_) theMovieView_->moviePlayer()->setCurrentPlaybackRate(slider.value());
}

void FilePlayback::moviePlayBackStateDidChange(const core::Notification&) {
    // The null object filter lets other players' notifications in, so the state is read from the
    // stored player and not from the notification.
    if (!theMovieView_ || !mySlider_) return;
    auto player = theMovieView_->moviePlayer();
    if (player->playbackState() != media::MoviePlaybackState::Playing || mySlider_->value() == 1.0f) return;
    // play() runs at the normal rate; the slider's rate goes back on at once.
    auto slider = mySlider_;
    player->play();
    valueChanged(*slider);
}
