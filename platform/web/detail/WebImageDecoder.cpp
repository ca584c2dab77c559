#include "platform/web/detail/WebImageDecoder.h"

#include "platform/ui/Image.h"

#include <turbojpeg.h>

namespace web::detail {

namespace {

struct Dimensions {
    int width = 0, height = 0;
};

std::uint32_t bigEndian(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// What the image says of its own size, read from its header alone.
Dimensions declared(std::span<const std::uint8_t> bytes, bool& png) {
    png = bytes.size() >= 24 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    if (png) return {static_cast<int>(bigEndian(bytes, 16) & 0x7fffffff), static_cast<int>(bigEndian(bytes, 20) & 0x7fffffff)};
    Dimensions d;
    tjhandle handle = tjInitDecompress();
    if (!handle) return d;
    int subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &d.width, &d.height,
                            &subsampling, &colorspace) != 0)
        d = {};
    tjDestroy(handle);
    return d;
}

}  // namespace

std::shared_ptr<const ui::Image> WebImageDecoder::decode(std::span<const std::uint8_t> bytes) {
    bool png = false;
    const Dimensions natural = declared(bytes, png);
    if (natural.width <= 0 || natural.height <= 0) return nullptr;
    if (png && static_cast<std::int64_t>(natural.width) * natural.height > kMaxPngPixels) return nullptr;
    auto image = ui::Image::fromData(bytes, kMaxDecodedSide);
    if (!image || image->pixelWidth() >= natural.width) return image;
    // Decoded smaller: the same size in points, at fewer pixels per point.
    return image->withScale(static_cast<float>(image->pixelWidth()) / static_cast<float>(natural.width));
}

}  // namespace web::detail
