#pragma once

#include <cstddef>

namespace ui {

// What decoding one image may cost, decided from its header before any pixel memory is taken. An image larger
// than the box it is drawn in decodes at the smallest size that still covers the box, never larger than its own;
// a decode whose pixels and working memory together would take more than maxBytes is refused.
struct ImageLimits {
    // A photo of Image::maxPixels decodes whole within this.
    static constexpr std::size_t kWholeImageBytes = 512u << 20;

    // The box in pixels; 0 leaves a side free, so that the defaults decode the image whole.
    int drawnWidth = 0;
    int drawnHeight = 0;
    // Pixels of the image and of any step between, and the decoder's own memory: a progressive JPEG holds the
    // coefficients of the whole image, an interlaced PNG all of its rows before they can be reduced.
    std::size_t maxBytes = kWholeImageBytes;

    // The screen's longer side in pixels, both ways: the most a view shows of an image without zooming in.
    // Main thread: it reads the device.
    static ImageLimits screen(std::size_t maxBytes);
};

}  // namespace ui
