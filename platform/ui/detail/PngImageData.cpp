/*
 * Walks a PNG's chunks in place and hands out the image data as spans into the caller's bytes,
 * which must outlive them. The position only moves forward. Once the run has ended, further calls
 * give no value.
 */
#include "platform/ui/detail/PngImageData.h"

#include <isa-l/crc.h>

#include <cstring>

namespace ui::detail {

namespace {

constexpr std::size_t signatureBytes = 8;
constexpr std::size_t chunkFrameBytes = 12;  // length, type and CRC

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

PngImageData::PngImageData(std::span<const std::uint8_t> png) : png_(png), at_(signatureBytes) {}

std::optional<std::span<const std::uint8_t>> PngImageData::next() {
    while (!ended_ && png_.size() >= chunkFrameBytes && at_ <= png_.size() - chunkFrameBytes) {
        const std::size_t length = bigEndian32(&png_[at_]);
        // The loop condition keeps at_ + 12 within the file, so this subtraction cannot wrap.
        if (length > 0x7fffffffu || length > png_.size() - chunkFrameBytes - at_) break;
        const std::uint8_t* type = &png_[at_ + 4];
        at_ += chunkFrameBytes + length;
        if (std::memcmp(type, "IDAT", 4) != 0) {
            // Before the first IDAT inRun_ is false and the walk goes on; after one, another chunk
            // type ends it.
            ended_ = inRun_;  // the run is over, or has not begun
            continue;
        }
        inRun_ = true;
        // The CRC covers the type and the data.
        if (crc32_gzip_refl(0, type, 4 + length) != bigEndian32(type + 4 + length)) {
            failed_ = true;
            break;
        }
        return std::span<const std::uint8_t>(type + 4, length);
    }
    ended_ = true;
    return std::nullopt;
}

}  // namespace ui::detail
