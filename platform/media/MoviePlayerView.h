#pragma once

#include "platform/core/Timer.h"
#include "platform/media/Forward.h"
#include "platform/ui/Forward.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>

namespace media {

// A movie player's view. Its first subview holds, back to front, the background view, the video and the
// controls overlay. A tap on the video shows the controls or hides them; while the movie plays they hide
// by themselves kControlsHideDelay after they were shown.
class MoviePlayerView : public ui::View, public ui::GestureRecognizerDelegate {
public:
    static constexpr core::TimeInterval kControlsHideDelay = 5;

    explicit MoviePlayerView(const ui::Rect& frame);
    static std::shared_ptr<MoviePlayerView> create(const ui::Rect& frame);
    ~MoviePlayerView() override;
    std::string_view className() const override { return "MoviePlayerView"; }

    const std::shared_ptr<ui::View>& backgroundView() const { return background_; }
    const std::shared_ptr<ui::ImageView>& videoView() const { return video_; }
    const std::shared_ptr<MovieControlsOverlay>& controlsOverlay() const { return overlay_; }

    bool controlsVisible() const;
    void setControlsVisible(bool visible);
    // The player tells its view whether it plays, for the hiding and the play-pause button.
    void setPlaying(bool playing);

    bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

private:
    void build();
    void toggleControls(ui::GestureRecognizer&);
    void scheduleHide();

    std::shared_ptr<ui::View> content_, background_;
    std::shared_ptr<ui::ImageView> video_;
    std::shared_ptr<MovieControlsOverlay> overlay_;
    std::shared_ptr<core::Timer> hideTimer_;
    bool playing_ = false;
};

}  // namespace media
