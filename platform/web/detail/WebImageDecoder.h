#pragma once

#include "platform/ui/Forward.h"

#include <cstdint>
#include <memory>
#include <span>

namespace web::detail {

// A page's image from its bytes, off the main thread. It keeps its natural size in points however it
// was decoded: a large JPEG decodes at a reduced scale; a PNG with more pixels than the limit does not
// decode at all.
class WebImageDecoder {
public:
    static constexpr int kMaxDecodedSide = 2048;
    static constexpr std::int64_t kMaxPngPixels = 4096LL * 4096;

    static std::shared_ptr<const ui::Image> decode(std::span<const std::uint8_t> bytes);
};

}  // namespace web::detail
