#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/View.h"

#include <memory>

namespace media {

// The controls a movie player shows over its video: a bar at the top with Done, a bar at the bottom with
// play and pause. Found in the player's view by its tag and its class name; what else is laid into it
// (an advertisement, a rate slider) shows and hides with it.
class MovieControlsOverlay : public ui::View {
public:
    static constexpr int kTag = 1003;
    static constexpr float kBarHeight = 44;
    static constexpr const char* kDoneTitle = "Done";

    explicit MovieControlsOverlay(const ui::Rect& frame);
    // Views are put into the tree once they are owned, so an overlay is made here.
    static std::shared_ptr<MovieControlsOverlay> create(const ui::Rect& frame);
    std::string_view className() const override { return "MPFullScreenVideoOverlay"; }

    const std::shared_ptr<ui::Button>& doneButton() const { return done_; }
    const std::shared_ptr<ui::Button>& playPauseButton() const { return playPause_; }
    // The play-pause button reads "Pause" while playing, else "Play".
    void showPlaying(bool playing);

private:
    void build();

    std::shared_ptr<ui::View> topBar_, bottomBar_;
    std::shared_ptr<ui::Button> done_, playPause_;
};

}  // namespace media
