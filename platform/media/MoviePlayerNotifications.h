#pragma once

namespace media {

// The names under which every movie player posts on the default notification centre, with the player
// (MoviePlayerController) as the object. The playback-finished notification carries a
// MovieFinishReason as its user info.
struct MoviePlayerNotifications {
    static constexpr const char* loadStateDidChange = "MPMoviePlayerLoadStateDidChangeNotification";
    static constexpr const char* playbackStateDidChange = "MPMoviePlayerPlaybackStateDidChangeNotification";
    static constexpr const char* nowPlayingMovieDidChange = "MPMoviePlayerNowPlayingMovieDidChangeNotification";
    static constexpr const char* didExitFullscreen = "MPMoviePlayerDidExitFullscreenNotification";
    static constexpr const char* playbackDidFinish = "MPMoviePlayerPlaybackDidFinishNotification";
};

}  // namespace media
