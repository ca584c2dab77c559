#pragma once

#include "platform/media/Forward.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace media {

// A full-screen controller around a movie player whose view fills its own. Presented with
// presentMoviePlayerViewControllerAnimated, it dismisses itself when its player's playback finishes,
// whether the movie ended, failed or the user tapped Done, and its player then posts that it left full
// screen. It turns to every orientation.
class MoviePlayerViewController : public ui::ViewController {
public:
    static std::shared_ptr<MoviePlayerViewController> create(std::string contentURL);
    struct Private {
        explicit Private() = default;
    };
    MoviePlayerViewController(Private, std::shared_ptr<MoviePlayerController> player);
    ~MoviePlayerViewController() override;
    std::string_view className() const override { return "MoviePlayerViewController"; }

    const std::shared_ptr<MoviePlayerController>& moviePlayer() const { return player_; }

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

private:
    void observePlayer();
    void playbackDidFinish();

    std::shared_ptr<MoviePlayerController> player_;
};

// The presentation made for movie player controllers: over all of the window, animated or not. False when
// the presenter refuses it (see ViewController::presentModalViewController).
bool presentMoviePlayerViewControllerAnimated(ui::ViewController& presenter,
                                              std::shared_ptr<MoviePlayerViewController> controller);
void dismissMoviePlayerViewControllerAnimated(ui::ViewController& presenter);

}  // namespace media
