/*
 * Works out the size and decoding cost of a PNG or JPEG from its leading bytes, without
 * decompressing anything. ImageHeader::read picks a reader by signature. The PNG reader takes
 * everything from fixed offsets in IHDR, while the JPEG reader walks from marker to marker until
 * the first scan, keeping the frame's sampling factors to work out the coefficient memory there.
 * Both test lengths before they index, and give no value as soon as something does not fit.
 */
#include "platform/ui/detail/ImageHeader.h"

#include <cstring>

namespace ui::detail {

namespace {

// Each byte is widened to unsigned before its shift: as an int, a top byte of 0x80 or more would
// shift into the sign bit.
std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
int bigEndian16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

// Expects the eight signature bytes to be matched already. The 33 bytes asked for are those 8 and
// the whole IHDR chunk: 4 of length, 4 of type, 13 of data, 4 of CRC. That test comes first, so
// the fixed offsets below are in range.
std::optional<ImageHeader> readPng(std::span<const std::uint8_t> b) {
    // The signature, then IHDR: length 13, its type, width, height, depth, colour type, compression, filter,
    // interlace.
    if (b.size() < 33 || bigEndian32(&b[8]) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0) return std::nullopt;
    std::uint32_t width = bigEndian32(&b[16]), height = bigEndian32(&b[20]);
    int depth = b[24], colourType = b[25];
    // The upper bound is also the largest int, so the casts below keep the value.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu || b[28] > 1) return std::nullopt;
    // Samples stored per pixel; a palette pixel stores one index, whatever colour it stands for.
    int channels = 0;
    switch (colourType) {
    case 0: channels = 1; break;  // grey
    case 2: channels = 3; break;  // RGB
    case 3: channels = 1; break;  // palette
    case 4: channels = 2; break;  // grey and alpha
    case 6: channels = 4; break;  // RGBA
    default: return std::nullopt;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return std::nullopt;
    ImageHeader header;
    header.format = ImageHeader::Format::Png;
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    header.interlaced = b[28] == 1;
    // Pixels under a byte are packed, so the bits are rounded up to whole bytes: 10 palette pixels
    // of depth 1 take (10 * 1 * 1 + 7) / 8 = 2 bytes. The product is made in 64 bits because a
    // wide RGBA row would overflow 32.
    header.rowBytes = static_cast<std::size_t>((std::uint64_t{width} * channels * depth + 7) / 8);
    return header;
}

// Sampling factors, 1 to 4 once read; a component's resolution is its factor over the largest
// factor of the frame.
struct JpegComponent {
    int h = 1, v = 1;
};

// roundUp(5, 2) is 6 / 2 * 2 = 6. The step must not be 0, which the check on sampling factors
// ensures.
std::size_t roundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

std::optional<ImageHeader> readJpeg(std::span<const std::uint8_t> b) {
    ImageHeader header;
    header.format = ImageHeader::Format::Jpeg;
    JpegComponent components[4];
    int componentCount = 0;
    bool frame = false, progressive = false;
    // Past the start marker ff d8; read() has seen that the next byte is 0xff.
    std::size_t at = 2;
    while (at < b.size()) {
        // As the decoder looks for a marker: it skips stray bytes, then fill bytes of 0xff; 0xff 0x00 is no marker.
        while (at < b.size() && b[at] != 0xff) ++at;
        while (at < b.size() && b[at] == 0xff) ++at;
        if (at >= b.size()) return std::nullopt;
        const int marker = b[at++];
        if (marker == 0x00 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) continue;  // no length
        if (marker == 0xd8 || marker == 0xd9) return std::nullopt;  // a second start, or the end before any scan
        // From here `at` stands on the length field, which counts its own two bytes but not the
        // marker.
        if (at + 2 > b.size()) return std::nullopt;
        const std::size_t length = static_cast<std::size_t>(bigEndian16(&b[at]));
        if (length < 2 || at + length > b.size()) return std::nullopt;
        const std::uint8_t* segment = &b[at + 2];
        // SOF0 to SOF15, but for the tables DHT (c4) and DAC (cc) and the reserved JPG (c8).
        const bool startOfFrame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame) {
            // Eight bytes are the length field, precision, height, width and component count, so
            // segment[5] can be read. A second frame is refused.
            if (frame || length < 8) return std::nullopt;
            frame = true;
            progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
            header.height = bigEndian16(segment + 1);
            header.width = bigEndian16(segment + 3);
            componentCount = segment[5];
            if (header.width == 0 || header.height == 0 || componentCount < 1 || componentCount > 4 ||
                length < 8 + 3 * static_cast<std::size_t>(componentCount))
                return std::nullopt;
            for (int i = 0; i < componentCount; ++i) {
                // Three bytes per component, the middle one holding both factors: 0x21 is h = 2, v
                // = 1. Zero must be refused because the factors serve as rounding steps below.
                const int sampling = segment[6 + 3 * i + 1];
                components[i] = {sampling >> 4, sampling & 0x0f};
                if (components[i].h < 1 || components[i].h > 4 || components[i].v < 1 || components[i].v > 4)
                    return std::nullopt;
            }
        } else if (marker == 0xda) {
            if (!frame || length < 3) return std::nullopt;
            // A sequential scan that carries all components can be decoded as it is read, so
            // coefficientBytes stays 0.
            const bool wholeInOneScan = !progressive && segment[0] == componentCount;
            if (!wholeInOneScan) {
                int hMax = 1, vMax = 1;
                for (int i = 0; i < componentCount; ++i) {
                    hMax = std::max(hMax, components[i].h);
                    vMax = std::max(vMax, components[i].v);
                }
                // Blocks of 8 by 8 coefficients of two bytes, each component's rounded up to whole sampling units.
                for (int i = 0; i < componentCount; ++i) {
                    // For 100 by 100 with factors 2x2, 1x1, 1x1, the first component is (200 + 15)
                    // / 16 = 13 blocks across, rounded up to 14, and the others (100 + 15) / 16 =
                    // 7. In all (14 * 14 + 2 * 7 * 7) * 128 = 37632 bytes.
                    std::size_t across = (std::size_t(header.width) * components[i].h + 8 * hMax - 1) / (8 * hMax);
                    std::size_t down = (std::size_t(header.height) * components[i].v + 8 * vMax - 1) / (8 * vMax);
                    header.coefficientBytes += roundUp(across, std::size_t(components[i].h)) *
                                               roundUp(down, std::size_t(components[i].v)) * 64 * 2;
                }
            }
            return header;
        }
        // The length is at least 2 here, so the walk moves forward.
        at += length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> ImageHeader::read(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0) return readPng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) return readJpeg(bytes);
    return std::nullopt;
}

}  // namespace ui::detail
