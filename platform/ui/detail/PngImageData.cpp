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

std::optional<std::vector<std::span<const std::uint8_t>>> pngImageData(std::span<const std::uint8_t> png) {
    std::vector<std::span<const std::uint8_t>> chunks;
    std::size_t at = signatureBytes;
    while (png.size() >= chunkFrameBytes && at <= png.size() - chunkFrameBytes) {
        const std::size_t length = bigEndian32(&png[at]);
        if (length > 0x7fffffffu || length > png.size() - chunkFrameBytes - at) break;
        const std::uint8_t* type = &png[at + 4];
        const bool imageData = std::memcmp(type, "IDAT", 4) == 0;
        if (!imageData && !chunks.empty()) break;  // the run has ended
        if (imageData) {
            // The CRC covers the type and the data.
            if (crc32_gzip_refl(0, type, 4 + length) != bigEndian32(type + 4 + length)) return std::nullopt;
            chunks.emplace_back(type + 4, length);
        }
        at += chunkFrameBytes + length;
    }
    if (chunks.empty()) return std::nullopt;
    return chunks;
}

}  // namespace ui::detail
