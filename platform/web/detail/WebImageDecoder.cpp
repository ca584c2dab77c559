/*
 * Decodes an image within the page's budget: its cost is worked out from the encoded bytes and
 * reserved before any pixels are made.
 */
#include "platform/web/detail/WebImageDecoder.h"

#include "platform/ui/Image.h"
#include "platform/web/detail/WebImageStore.h"

namespace web::detail {

ui::ImageLimits WebImageDecoder::limits() {
    ui::ImageLimits limits = ui::ImageLimits::screen(kMaxDecodeBytes);
    limits.drawnHeight = 0;  // a tall image scrolls: only its width must fit
    return limits;
}

std::shared_ptr<const ui::Image> WebImageDecoder::decode(std::span<const std::uint8_t> bytes,
                                                         const ui::ImageLimits& limits, WebImageStore& store) {
    const std::size_t cost = ui::Image::decodedBytes(bytes, limits);
    if (cost == 0 || !store.reserve(cost)) return nullptr;
    auto image = ui::Image::fromData(bytes, limits);
    // A decoded image keeps its reservation; only a failure here gives it back.
    if (!image) store.release(cost);
    return image;
}

}  // namespace web::detail
