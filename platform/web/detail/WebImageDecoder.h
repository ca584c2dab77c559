#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/ImageLimits.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace web::detail {

class WebImageStore;

// A page's image from its bytes, off the main thread. It decodes at most as wide as a page can show it without
// zooming (the screen's longer side) and keeps its natural size in points. Its pixels are taken from the page's
// budget in the store before it decodes: an image the budget cannot hold any more, or whose decode would take more
// than kMaxDecodeBytes, stays missing.
class WebImageDecoder {
public:
    static constexpr std::size_t kMaxDecodeBytes = 64u << 20;

    // Main thread: it reads the device.
    static ui::ImageLimits limits();
    static std::shared_ptr<const ui::Image> decode(std::span<const std::uint8_t> bytes, const ui::ImageLimits& limits,
                                                   WebImageStore& store);
};

}  // namespace web::detail
