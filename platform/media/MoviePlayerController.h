#pragma once

#include "platform/media/Forward.h"
#include "platform/media/detail/MpvPlayer.h"
#include "platform/ui/Forward.h"

#include <memory>
#include <optional>
#include <string>

namespace media {

enum class MovieSourceType { Unknown, File, Streaming };
enum class MoviePlaybackState { Stopped, Playing, Paused, Interrupted, SeekingForward, SeekingBackward };
enum class MovieFinishReason { PlaybackEnded, PlaybackError, UserExited };
// A set of flags: playable and able to play through come together once the file is open.
enum MovieLoadState : unsigned { MovieLoadStateUnknown = 0, MovieLoadStatePlayable = 1, MovieLoadStatePlaythroughOK = 2 };

// A movie player for one content address (a file address or a network one), on libmpv. It opens the
// address at the run loop's next turn after it is made, so that its settings can be made first, and
// plays by itself once open when it autoplays. Its view shows the video over its background view, under
// the controls overlay (MovieControlsOverlay). It posts MoviePlayerNotifications as its load state, its
// playback state and its movie change, and when its playback finishes. Only one player of the process
// plays at a time: one that starts pauses the one that played.
//
// Outputs: by default nothing is shown or heard (libmpv's null outputs) and the view stays black; a
// process that shows its window renders every frame into the view and, on screen, plays the sound.
class MoviePlayerController : public std::enable_shared_from_this<MoviePlayerController> {
public:
    static std::shared_ptr<MoviePlayerController> create(std::string contentURL);
    struct Private {
        explicit Private() = default;
    };
    MoviePlayerController(Private, std::string contentURL);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    enum class Outputs { None, Picture, PictureAndSound };
    // For players opened from now on.
    static void setOutputs(Outputs outputs);
    static Outputs outputs();
    // The player that plays now, or null.
    static std::shared_ptr<MoviePlayerController> playingPlayer();

    const std::string& contentURL() const { return contentURL_; }
    MovieSourceType movieSourceType() const { return sourceType_; }
    void setMovieSourceType(MovieSourceType type) { sourceType_ = type; }
    bool useApplicationAudioSession() const { return useApplicationAudioSession_; }
    void setUseApplicationAudioSession(bool use) { useApplicationAudioSession_ = use; }
    bool shouldAutoplay() const { return shouldAutoplay_; }
    void setShouldAutoplay(bool autoplay) { shouldAutoplay_ = autoplay; }

    MoviePlaybackState playbackState() const { return playbackState_; }
    unsigned loadState() const { return loadState_; }
    bool isPreparedToPlay() const { return loadState_ != MovieLoadStateUnknown; }
    // Why the last playback finished, once one has.
    std::optional<MovieFinishReason> finishReason() const { return finishReason_; }

    // Opens the address now rather than at the next turn.
    void prepareToPlay();
    // Plays at the normal rate, from the start again after a finished playback.
    void play();
    void pause();
    // Ends the playback at once: the state is stopped and the playback has finished, as the user left it.
    void stop();
    // 0 unless playing; setting a rate above 0 plays at it, 0 pauses.
    float currentPlaybackRate() const;
    void setCurrentPlaybackRate(float rate);

    const std::shared_ptr<MoviePlayerView>& view() const { return view_; }
    const std::shared_ptr<ui::View>& backgroundView() const;

private:
    void open(bool paused);
    void becomePlaying();
    void loaded();
    void playbackRestarted();
    void pauseChanged(bool paused);
    void ended(detail::MpvPlayer::EndReason reason);
    void showFrame();
    void setPlaybackState(MoviePlaybackState state);
    void finish(MovieFinishReason reason);
    void post(const char* name);

    std::string contentURL_;
    MovieSourceType sourceType_ = MovieSourceType::Unknown;
    bool useApplicationAudioSession_ = true;
    bool shouldAutoplay_ = true;
    MoviePlaybackState playbackState_ = MoviePlaybackState::Stopped;
    unsigned loadState_ = MovieLoadStateUnknown;
    std::optional<MovieFinishReason> finishReason_;
    bool opened_ = false;     // asked libmpv for the address (again after a finish)
    bool restarted_ = false;  // playback has begun since the address was opened
    std::shared_ptr<detail::MpvPlayer> mpv_;
    detail::MpvPlayer::Frame frame_;
    std::shared_ptr<MoviePlayerView> view_;
};

}  // namespace media
