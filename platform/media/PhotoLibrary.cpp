#include "platform/media/PhotoLibrary.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/VideoProbe.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <system_error>
#include <thread>

namespace media {

namespace {

// Gives up after this many names taken: an album does not hold that many copies of one video.
constexpr int kMaxNameTries = 1000;

std::filesystem::path numbered(const std::filesystem::path& album, const std::filesystem::path& name, int n) {
    if (n == 1) return album / name;
    return album / (name.stem().string() + " " + std::to_string(n) + name.extension().string());
}

}  // namespace

std::filesystem::path PhotoLibrary::savedPhotosAlbum() { return core::Sandbox::home() / "Media" / "DCIM"; }

std::optional<std::string> PhotoLibrary::saveVideoNow(const std::filesystem::path& video,
                                                      const std::filesystem::path& album) {
    if (auto why = VideoProbe::whyNotVideo(video)) return why;
    std::error_code error;
    std::filesystem::create_directories(album, error);
    if (error) return "the album cannot be made: " + error.message();
    // Copied under a hidden name first, so that the album never shows half a video.
    // Named after this thread too, so that two saves of one video at once do not share it.
    std::filesystem::path partial = album / ("." + video.filename().string() + "." +
                                             std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) +
                                             ".partial");
    std::filesystem::copy_file(video, partial, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return "the video cannot be copied";
    }
    for (int n = 1; n <= kMaxNameTries; ++n) {
        // A link fails on a name that exists, so two saves at once never take the same name.
        if (::link(partial.c_str(), numbered(album, video.filename(), n).c_str()) == 0) {
            std::filesystem::remove(partial, error);
            return std::nullopt;
        }
        if (errno != EEXIST) break;
    }
    std::filesystem::remove(partial, error);
    return "no free name in the album";
}

void PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum(const std::string& videoPath, Completion completion) {
    std::filesystem::path album = savedPhotosAlbum();
    // A thread of its own: the probe waits on the player and the copy of a long video takes a while.
    std::thread([videoPath, album, completion = std::move(completion)]() mutable {
        auto error = saveVideoNow(videoPath, album);
        core::RunLoop::main().post([videoPath, error, completion = std::move(completion)] {
            if (completion) completion(videoPath, error);
        });
    }).detach();
}

}  // namespace media
