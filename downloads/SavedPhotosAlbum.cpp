/*
 * Saves an image as a numbered PNG, with the file work done in the background. The album's path is
 * fetched before the work is queued; the work then makes the folder, claims a free number and
 * writes the picture. Its result, an error text or nothing, goes to the completion, which may be
 * empty.
 */
#include "downloads/SavedPhotosAlbum.h"

#include "platform/core/Background.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Image.h"

#include <cairo.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

// One PNG per saved image, numbered from 1, never replacing one.
std::optional<std::string> saveInto(const std::filesystem::path& album, const ui::Image& image) {
    std::error_code error;
    std::filesystem::create_directories(album, error);
    if (error) return "The album cannot be made: " + error.message();
    // The search starts at 1 for each save, so gaps are filled: beside IMG_1.PNG and IMG_3.PNG the
    // next is IMG_2.PNG.
    for (int n = 1; n < 100000; ++n) {
        const auto path = album / ("IMG_" + std::to_string(n) + ".PNG");
        // O_EXCL checks and creates in one step, so two saves running at once cannot claim the
        // same number.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return "The photo cannot be written";
        }
        ::close(fd);
        if (cairo_surface_write_to_png(image.cairoSurface(), path.c_str()) == CAIRO_STATUS_SUCCESS) return std::nullopt;
        // Gives the claimed number back, so a failed save does not leave an empty or partial
        // picture behind.
        std::filesystem::remove(path, error);
        return "The photo cannot be written";
    }
    return "The album is full";
}

}  // namespace

void writeImageToSavedPhotosAlbum(std::shared_ptr<const ui::Image> image,
                                  std::function<void(const std::optional<std::string>& error)> completion) {
    const auto album = media::PhotoLibrary::savedPhotosAlbum();
    core::Background::run(
        [image = std::move(image), album]() -> std::optional<std::string> {
            if (!image || !image->cairoSurface()) return std::string("No image");
            return saveInto(album, *image);
        },
        [completion = std::move(completion)](std::optional<std::string> error) {
            if (completion) completion(error);
        });
}
