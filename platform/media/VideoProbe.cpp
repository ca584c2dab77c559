/*
 * Decides whether a file is a video by loading it, paused and without outputs, into a libmpv core
 * made for this one call. After the load is queued, an event loop waits for one of three outcomes:
 * a first frame, an end or shutdown, or the deadline. The track list is checked as soon as the
 * file is open, so a file without a moving picture is turned down before the wait for a frame.
 */
#include "platform/media/VideoProbe.h"

#include <mpv/client.h>

#include <chrono>
#include <cstdint>
#include <system_error>

namespace media {

namespace {

using Clock = std::chrono::steady_clock;

// Ends the core on every return path, including a failed initialization.
struct Handle {
    mpv_handle* mpv = mpv_create();
    ~Handle() {
        if (mpv) mpv_terminate_destroy(mpv);
    }
};

// Cover art and still images also appear as tracks of type "video", so the type alone is not
// enough. Both flags start at 0: a property that cannot be read counts as not set.
bool hasMovingPictureTrack(mpv_handle* mpv) {
    std::int64_t count = 0;
    if (mpv_get_property(mpv, "track-list/count", MPV_FORMAT_INT64, &count) < 0) return false;
    for (std::int64_t i = 0; i < count; ++i) {
        std::string prefix = "track-list/" + std::to_string(i) + "/";
        char* type = mpv_get_property_string(mpv, (prefix + "type").c_str());
        bool video = type && std::string(type) == "video";
        mpv_free(type);
        if (!video) continue;
        int albumArt = 0, image = 0;
        mpv_get_property(mpv, (prefix + "albumart").c_str(), MPV_FORMAT_FLAG, &albumArt);
        mpv_get_property(mpv, (prefix + "image").c_str(), MPV_FORMAT_FLAG, &image);
        if (!albumArt && !image) return true;
    }
    return false;
}

// Reading the width fails while there are no video parameters, which counts as no frame.
bool decodedAFrame(mpv_handle* mpv) {
    std::int64_t width = 0;
    return mpv_get_property(mpv, "video-params/w", MPV_FORMAT_INT64, &width) >= 0 && width > 0;
}

}  // namespace

std::optional<std::string> VideoProbe::whyNotVideo(const std::filesystem::path& given) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(given, error)) return "not a file";
    // An absolute path is always a file to the player, never an address or an option.
    const std::string path = std::filesystem::absolute(given, error).string();
    if (error) return "not a file";

    Handle handle;
    if (!handle.mpv) return "no movie player";
    mpv_handle* mpv = handle.mpv;
    // These must be set before mpv_initialize, so that the user's configuration and scripts are
    // not loaded. The null video output still lets frames be decoded, and the pause keeps playback
    // from running on past the first one.
    const char* options[][2] = {
        {"vo", "null"}, {"ao", "null"}, {"pause", "yes"}, {"config", "no"}, {"terminal", "no"},
        {"load-scripts", "no"}, {"ytdl", "no"}, {"audio-display", "no"}, {"access-references", "no"},
        {"cache", "no"}, {"demuxer-max-bytes", "4MiB"}, {"sub-auto", "no"}, {"audio-file-auto", "no"},
        {"resume-playback", "no"}, {"idle", "yes"},
    };
    for (auto& [name, value] : options) mpv_set_option_string(mpv, name, value);
    if (mpv_initialize(mpv) < 0) return "no movie player";
    const char* load[] = {"loadfile", path.c_str(), nullptr};
    if (mpv_command(mpv, load) < 0) return "cannot be opened";

    // loadfile returns before the file is open, so the time limit is kept here. Each round waits
    // only for what is left: if events have used up 3 of 10 seconds, the next wait is at most 7.
    const auto deadline = Clock::now() + std::chrono::duration<double>(kTimeout);
    while (true) {
        double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) return "took too long to open";
        mpv_event* event = mpv_wait_event(mpv, left);
        switch (event->event_id) {
            case MPV_EVENT_FILE_LOADED:
                if (!hasMovingPictureTrack(mpv)) return "no video track";
                break;  // then wait for its first frame
            case MPV_EVENT_PLAYBACK_RESTART:
                return decodedAFrame(mpv) ? std::nullopt : std::optional<std::string>("no frame decodes");
            // An end that arrives before playback started means that no frame was reached.
            case MPV_EVENT_END_FILE: {
                auto* end = static_cast<mpv_event_end_file*>(event->data);
                // A playlist ends by handing over to its entries: it is no video of its own.
                if (end->reason == MPV_END_FILE_REASON_REDIRECT) return "a playlist";
                return "cannot be played";
            }
            case MPV_EVENT_SHUTDOWN: return "cannot be played";
            default: break;
        }
    }
}

}  // namespace media
