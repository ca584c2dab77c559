/*
 * Puts a movie player on screen and ties its buttons and its finish to the presentation. Done only
 * stops the player; the finish notification that follows leads to playbackDidFinish(), so a tap,
 * the movie's end and an error share one way to the dismissal. The handlers hold the controller
 * and the player weakly, so neither is kept alive by what it has registered.
 */
#include "platform/media/MoviePlayerViewController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerNotifications.h"
#include "platform/media/MoviePlayerView.h"
#include "platform/media/MovieControlsOverlay.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace media {

std::shared_ptr<MoviePlayerViewController> MoviePlayerViewController::create(std::string contentURL) {
    auto controller = std::make_shared<MoviePlayerViewController>(Private{}, MoviePlayerController::create(std::move(contentURL)));
    // Needs shared_from_this(), so it cannot be done in the constructor.
    controller->observePlayer();
    return controller;
}

MoviePlayerViewController::MoviePlayerViewController(Private, std::shared_ptr<MoviePlayerController> player)
    : player_(std::move(player)) {
    setWantsFullScreenLayout(true);
}

// The observer is registered under this address, so it has to go before the address can belong to
// another object.
MoviePlayerViewController::~MoviePlayerViewController() { core::NotificationCenter::defaultCenter().removeObserver(this); }

void MoviePlayerViewController::observePlayer() {
    std::weak_ptr<MoviePlayerViewController> weak = std::static_pointer_cast<MoviePlayerViewController>(shared_from_this());
    // Limited to this player as the object, or the finish of another movie would dismiss this
    // controller.
    core::NotificationCenter::defaultCenter().addObserver(this, MoviePlayerNotifications::playbackDidFinish, player_.get(),
                                                          [weak](const core::Notification&) {
                                                              if (auto controller = weak.lock()) controller->playbackDidFinish();
                                                          });
    // The player owns its view, which owns the overlay and its buttons; a strong pointer in their
    // handlers would close a circle and the player would never be freed.
    std::weak_ptr<MoviePlayerController> player = player_;
    const auto& overlay = player_->view()->controlsOverlay();
    overlay->doneButton()->addTarget(player, [player](ui::Control&) {
        if (auto p = player.lock()) p->stop();
    }, ui::ControlEvent::TouchUpInside);
    overlay->playPauseButton()->addTarget(player, [player](ui::Control&) {
        auto p = player.lock();
        if (!p) return;
        // Every state but Playing leads to play(): a paused movie goes on, a finished one is
        // opened again from the start.
        if (p->playbackState() == MoviePlaybackState::Playing)
            p->pause();
        else
            p->play();
    }, ui::ControlEvent::TouchUpInside);
}

void MoviePlayerViewController::loadView() {
    ui::ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(ui::Color::blackColor());
    const auto& movie = player_->view();
    // The player's view was made at the size of the main screen, so it is fitted to the root here;
    // the mask keeps it filling the root on later size changes, such as a rotation.
    movie->setFrame(root->bounds());
    movie->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(movie);
}

bool MoviePlayerViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const { return true; }

void MoviePlayerViewController::playbackDidFinish() {
    // After every observer has heard of the finish, as the dismissal may let the last of them go.
    core::RunLoop::main().post([weak = std::weak_ptr(std::static_pointer_cast<MoviePlayerViewController>(shared_from_this()))] {
        auto controller = weak.lock();
        // Nothing happens for a controller that is not presented, or that an observer has already
        // dismissed by this turn; no exit from full screen is posted then either.
        if (!controller || !controller->presentingViewController()) return;
        controller->dismissModalViewControllerAnimated(true);
        // The locked pointer keeps the controller, and with it the player, alive for this post
        // even when the dismissal dropped the last other reference.
        core::NotificationCenter::defaultCenter().post(MoviePlayerNotifications::didExitFullscreen, controller->player_.get());
    });
}

bool presentMoviePlayerViewControllerAnimated(ui::ViewController& presenter,
                                              std::shared_ptr<MoviePlayerViewController> controller) {
    // A null controller gives the same answer as a refusal by the presenter.
    if (!controller) return false;
    // Set again because a caller may have changed it since the constructor did.
    controller->setWantsFullScreenLayout(true);
    return presenter.presentModalViewController(std::move(controller), true);
}

void dismissMoviePlayerViewControllerAnimated(ui::ViewController& presenter) {
    presenter.dismissModalViewControllerAnimated(true);
}

}  // namespace media
