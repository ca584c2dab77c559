#pragma once

#include "platform/ui/detail/ImageHeader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ui {
struct ImageLimits;
}

namespace ui::detail {

// How one image will be decoded, and what that costs, decided from its header alone.
struct DecodePlan {
    ImageHeader header;
    // The image as kept, in pixels.
    int width = 0, height = 0;
    // JPEG: TurboJPEG's scaled output (1/8 steps), before any further reduction.
    int scaledWidth = 0, scaledHeight = 0;
    // The decoded pixels are averaged down to width × height.
    bool reduce = false;
    // All the decode holds at once: pixels, steps between and the decoder's own memory.
    std::size_t bytes = 0;

    std::size_t pixelBytes() const { return std::size_t(width) * std::size_t(height) * 4; }

    // Null when the data is no image of ours, when a surface would exceed Image's limits, or when the decode would
    // take more than the limits allow.
    static std::optional<DecodePlan> make(std::span<const std::uint8_t> bytes, const ImageLimits& limits);
};

}  // namespace ui::detail
