#pragma once

#include "platform/core/Clock.h"

#include <filesystem>
#include <optional>
#include <string>

namespace media {

// Tells whether a file is a video: the movie player opens it with no outputs and must decode a first
// frame of a moving-picture track. Audio (cover art included), still images, text, playlists and files
// that only refer to others are not videos. Blocks for as long as the player takes, at most kTimeout,
// so it runs off the main thread.
class VideoProbe {
public:
    static constexpr core::TimeInterval kTimeout = 10;

    // Nothing when the file is a video, else why it is not one.
    static std::optional<std::string> whyNotVideo(const std::filesystem::path& path);
};

}  // namespace media
