/*
 * Builds a movie player screen for one address and sets its playback options before handing it to
 * the caller, who receives shared ownership.
 */
#include "shell/FilePlayer.h"

#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerView.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/ui/Color.h"

std::shared_ptr<media::MoviePlayerViewController> makeFilePlayerViewController(std::string contentURL) {
    auto controller = media::MoviePlayerViewController::create(std::move(contentURL));
    const auto& player = controller->moviePlayer();
    player->setMovieSourceType(media::MovieSourceType::File);
    player->setUseApplicationAudioSession(false);
    player->setShouldAutoplay(true);
    // The player's view and its background view are separate, so both have to be painted black.
    player->view()->setBackgroundColor(ui::Color::blackColor());
    player->backgroundView()->setBackgroundColor(ui::Color::blackColor());
    return controller;
}
