#pragma once

#include "platform/core/Forward.h"
#include "platform/media/Forward.h"
#include "platform/ui/Forward.h"

#include <memory>
#include <string>

// The downloads screen's "Play on iPhone" for a file that is no document: full-screen playback with the
// playback-rate slider laid over the player's controls. It keeps the player of the file played last and the
// slider made last, and from its first playback on it hears every player's load-state, playback-state,
// now-playing and exit-full-screen notifications for as long as it lives; of them it looks only at its own
// player, and sets the slider's rate again each time that player reports that it plays.
class FilePlayback : public std::enable_shared_from_this<FilePlayback> {
public:
    FilePlayback() = default;
    ~FilePlayback();
    FilePlayback(const FilePlayback&) = delete;
    FilePlayback& operator=(const FilePlayback&) = delete;

    // Plays the file at `path` over `presenter`, which must be able to present it.
    void play(ui::ViewController& presenter, const std::string& path);

    const std::shared_ptr<media::MoviePlayerViewController>& theMovieView() const { return theMovieView_; }
    const std::shared_ptr<ui::Slider>& mySlider() const { return mySlider_; }

    // The slider's action: its label and the player's rate take its value.
    void valueChanged(ui::Slider& slider);
    void moviePlayBackStateDidChange(const core::Notification& notification);

private:
    void observePlayers();

    std::shared_ptr<media::MoviePlayerViewController> theMovieView_;
    std::shared_ptr<ui::Slider> mySlider_;
    bool observing_ = false;
};
