#pragma once

#include <array>
#include <cstdint>
#include <optional>

struct spng_plte;
struct spng_trns;

namespace ui::detail {

// Turns unfiltered rows of an 8-bit PNG (grey, grey and alpha, RGB, RGBA or palette) into premultiplied ARGB32
// in native order, with the file's transparency applied: the same values as its RGBA8 decode, premultiplied.
class PngRowConverter {
public:
    // `palette` and `transparency` as the file gives them, null where it has none. No value for what this does
    // not convert: another colour type, a palette image without a palette, or a transparent colour that no 8-bit
    // sample can match.
    static std::optional<PngRowConverter> make(int colourType, const spng_plte* palette,
                                               const spng_trns* transparency);

    // Bytes a pixel of `colourType` takes at 8 bits a sample; 0 for an unknown type.
    static int pixelBytes(int colourType);

    // One row of `width` pixels. False when a palette index lies past the palette's end.
    bool convert(const std::uint8_t* row, std::uint32_t* out, int width) const;

private:
    PngRowConverter() = default;

    int colourType_ = 0;
    int paletteEntries_ = 0;
    std::array<std::uint32_t, 256> palette_{};  // premultiplied, alpha applied
    bool keyed_ = false;  // pixels of this colour are transparent
    std::array<std::uint8_t, 3> key_{};  // grey in the first, or red, green and blue
};

}  // namespace ui::detail
