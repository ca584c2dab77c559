/*
 * Looks a thumbnail up by name and, on a miss, takes its size and colour from the catalogue, draws
 * a gradient and compresses it to JPEG. The result is kept in a map under a mutex and handed out
 * as a shared pointer, so callers share one copy of the bytes. A name that matches nothing is not
 * stored.
 */
#include "tools/catalogue-server/ThumbnailCache.h"

#include "tools/catalogue-server/Catalogue.h"

#include <turbojpeg.h>

#include <stdexcept>
#include <vector>

namespace catalogue_server {

std::shared_ptr<const std::string> ThumbnailCache::jpeg(std::string_view name) {
    // Held through the encoding too, so two requests for one new name make a single picture;
    // requests for other names wait meanwhile.
    std::lock_guard lock(mutex_);
    if (auto found = made_.find(name); found != made_.end()) return found->second;

    int width = 0, height = 0;
    std::uint32_t colour = 0;
    if (name.starts_with("cat-")) {
        const Category* category = catalogue_.category(name.substr(4));
        if (!category) return nullptr;
        width = height = kCategorySize;
        colour = category->colour;
    } else {
        const Video* video = catalogue_.video(name);
        if (!video) return nullptr;
        width = kVideoWidth;
        height = video->thumbnailHeight;
        colour = video->colour;
    }
    // If encoding throws, nothing has been stored and the next request tries again.
    auto made = std::make_shared<const std::string>(encode(width, height, colour));
    made_.emplace(std::string(name), made);
    return made;
}

std::string ThumbnailCache::encode(int width, int height, std::uint32_t colour) {
    const double red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
    // Three bytes a pixel, rows without padding: 160 by 90 takes 43200 bytes.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // From the full colour at the top left to a third of it at the bottom right.
            double shade = 1.0 - 0.66 * (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2.0;
            unsigned char* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<unsigned char>(red * shade);
            pixel[1] = static_cast<unsigned char>(green * shade);
            pixel[2] = static_cast<unsigned char>(blue * shade);
        }
    }

    tjhandle compressor = tjInitCompress();
    if (!compressor) throw std::runtime_error("TurboJPEG would not start a compressor");
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // The null buffer lets TurboJPEG allocate the output, and pitch 0 means tightly packed rows.
    int failed = tjCompress2(compressor, pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 85,
                             TJFLAG_ACCURATEDCT);
    // Copied before the buffer is freed; a failure is thrown after both releases, so neither
    // leaks.
    std::string encoded = failed ? std::string() : std::string(reinterpret_cast<const char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(compressor);
    if (failed) throw std::runtime_error("TurboJPEG could not encode a thumbnail");
    return encoded;
}

}  // namespace catalogue_server
