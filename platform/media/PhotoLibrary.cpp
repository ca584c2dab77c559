/*
 * Saves videos and images as new files in the album folder. Each kind has a blocking worker that
 * checks its input, then hands detail::addToAlbum two callbacks: one proposes the n-th name, the
 * other fills an open descriptor. The two asynchronous entry points capture what they need by
 * value, run the worker off the calling thread and pass its error, or nothing, to the completion.
 */
#include "platform/media/PhotoLibrary.h"

#include "platform/core/Background.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/VideoProbe.h"
#include "platform/media/detail/AlbumFile.h"
#include "platform/ui/Image.h"

#include <cairo.h>

#include <unistd.h>

#include <cerrno>
#include <thread>

namespace media {

namespace {

// The first try keeps the name; later ones put the number before the extension, so clip.mov with n
// = 2 gives "clip 2.mov".
std::filesystem::path numbered(const std::filesystem::path& album, const std::filesystem::path& name, int n) {
    if (n == 1) return album / name;
    return album / (name.stem().string() + " " + std::to_string(n) + name.extension().string());
}

// Cairo hands over the PNG in pieces. A write may take only part of one, so the loop advances
// until the piece is used up; an interrupted write is retried.
cairo_status_t writeToDescriptor(void* closure, const unsigned char* data, unsigned int length) {
    const int fd = *static_cast<int*>(closure);
    while (length > 0) {
        const ssize_t put = ::write(fd, data, length);
        if (put < 0) {
            if (errno == EINTR) continue;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += put;
        length -= static_cast<unsigned int>(put);
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::filesystem::path PhotoLibrary::savedPhotosAlbum() { return core::Sandbox::home() / "Media" / "DCIM"; }

std::optional<std::string> PhotoLibrary::saveVideoNow(const std::filesystem::path& video,
                                                      const std::filesystem::path& album) {
    // Probing first means a rejected file does not even create the album folder.
    if (auto why = VideoProbe::whyNotVideo(video)) return why;
    return detail::addToAlbum(
        album, [&](int n) { return numbered(album, video.filename(), n); },
        [&](int fd) { return detail::copyFileInto(video, fd); });
}

std::optional<std::string> PhotoLibrary::writeImageNow(const ui::Image& image, const std::filesystem::path& album) {
    if (!image.cairoSurface()) return "No image";
    // Counting starts at 1 on every save, so a gap is filled: with IMG_1.PNG and IMG_3.PNG present
    // the new image becomes IMG_2.PNG.
    return detail::addToAlbum(
        album, [&](int n) { return album / ("IMG_" + std::to_string(n) + ".PNG"); },
        [&](int fd) {
            return cairo_surface_write_to_png_stream(image.cairoSurface(), writeToDescriptor, &fd) ==
                   CAIRO_STATUS_SUCCESS;
        });
}

void PhotoLibrary::writeImageToSavedPhotosAlbum(std::shared_ptr<const ui::Image> image, ImageCompletion completion) {
    std::filesystem::path album = savedPhotosAlbum();
    core::Background::run(
        [image = std::move(image), album]() -> std::optional<std::string> {
            // A null image is reported through the completion like any other failure.
            if (!image) return std::string("No image");
            return writeImageNow(*image, album);
        },
        [completion = std::move(completion)](std::optional<std::string> error) {
            if (completion) completion(error);
        });
}

void PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum(const std::string& videoPath, Completion completion) {
    std::filesystem::path album = savedPhotosAlbum();
    // A thread of its own: the probe waits on the player and the copy of a long video takes a while.
    std::thread([videoPath, album, completion = std::move(completion)]() mutable {
        auto error = saveVideoNow(videoPath, album);
        // The completion moves on to the main run loop; this thread does not call it.
        core::RunLoop::main().post([videoPath, error, completion = std::move(completion)] {
            if (completion) completion(videoPath, error);
        });
    }).detach();
}

}  // namespace media
