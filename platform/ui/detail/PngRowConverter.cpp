/*
 * Expands rows of 8-bit PNG samples into one 32-bit pixel each, alpha in the top byte and the
 * colours already multiplied by it. make() checks the colour type, palette and transparency once
 * and settles them into a premultiplied table or a colour key. convert() then just picks the row
 * loop that fits and changes no state, so rows may come in any order.
 */
#include "platform/ui/detail/PngRowConverter.h"

#include <spng.h>


namespace ui::detail {

namespace {

// Rounds to the nearest whole value: c = 200 with a = 128 gives 25727 / 255 = 100. For 8-bit
// inputs the result never exceeds a, as premultiplied ARGB requires, so argb() can shift the
// channels together without one spilling into the next.
std::uint32_t premultiply(std::uint32_t c, std::uint32_t a) { return (c * a + 127) / 255; }

std::uint32_t argb(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    // A shortcut with the same result: for a = 255 premultiply() returns c unchanged.
    if (a == 255) return 0xff000000u | (r << 16) | (g << 8) | b;
    return (a << 24) | (premultiply(r, a) << 16) | (premultiply(g, a) << 8) | premultiply(b, a);
}

void greyRow(const std::uint8_t* row, std::uint32_t* out, int width) {
    // The multiplication copies the sample into all three colour bytes: 0x80 becomes 0x808080.
    for (int x = 0; x < width; ++x) out[x] = 0xff000000u | (std::uint32_t(row[x]) * 0x010101u);
}

void keyedGreyRow(const std::uint8_t* row, std::uint32_t* out, int width, std::uint8_t key) {
    // A match writes 0 because a fully transparent premultiplied pixel has no colour left either.
    for (int x = 0; x < width; ++x) out[x] = row[x] == key ? 0 : 0xff000000u | (std::uint32_t(row[x]) * 0x010101u);
}

void greyAlphaRow(const std::uint8_t* row, std::uint32_t* out, int width) {
    for (int x = 0; x < width; ++x) out[x] = argb(row[2 * x], row[2 * x], row[2 * x], row[2 * x + 1]);
}

void rgbRow(const std::uint8_t* row, std::uint32_t* out, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = row + 3 * x;
        out[x] = 0xff000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
}

void keyedRgbRow(const std::uint8_t* row, std::uint32_t* out, int width, const std::array<std::uint8_t, 3>& key) {
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = row + 3 * x;
        // All three samples must match; a pixel sharing one or two with the key stays opaque.
        const bool transparent = p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
        out[x] = transparent ? 0 : 0xff000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
}

void rgbaRow(const std::uint8_t* row, std::uint32_t* out, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = row + 4 * x;
        out[x] = argb(p[0], p[1], p[2], p[3]);
    }
}

bool paletteRow(const std::uint8_t* row, std::uint32_t* out, int width, const std::array<std::uint32_t, 256>& palette,
                int entries) {
    // The row's highest index is tested once at the end instead of at each pixel. The lookup stays
    // in bounds meanwhile, as the table has 256 slots for any byte; those past the palette hold 0.
    // With 16 entries, an index of 16 makes the result false, though the row has been written by
    // then.
    std::uint8_t highest = 0;
    for (int x = 0; x < width; ++x) {
        highest = row[x] > highest ? row[x] : highest;
        out[x] = palette[row[x]];
    }
    return highest < entries;
}

}  // namespace

int PngRowConverter::pixelBytes(int colourType) {
    switch (colourType) {
    case SPNG_COLOR_TYPE_GRAYSCALE: return 1;
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_INDEXED: return 1;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 0;
    }
}

std::optional<PngRowConverter> PngRowConverter::make(int colourType, const spng_plte* palette,
                                                     const spng_trns* transparency) {
    if (pixelBytes(colourType) == 0) return std::nullopt;
    PngRowConverter converter;
    converter.colourType_ = colourType;
    if (colourType == SPNG_COLOR_TYPE_INDEXED) {
        // The upper bound also keeps the loop below within palette_.
        if (!palette || palette->n_entries == 0 || palette->n_entries > 256) return std::nullopt;
        converter.paletteEntries_ = int(palette->n_entries);
        // The file may list fewer alphas than colours, and the rest are opaque: with 2 alphas for
        // 5 entries, entries 2 to 4 get 255.
        const std::uint32_t alphas = transparency ? transparency->n_type3_entries : 0;
        for (std::uint32_t i = 0; i < palette->n_entries; ++i) {
            const spng_plte_entry& e = palette->entries[i];
            converter.palette_[i] = argb(e.red, e.green, e.blue, i < alphas ? transparency->type3_alpha[i] : 255);
        }
    } else if (transparency && colourType == SPNG_COLOR_TYPE_GRAYSCALE) {
        // Tested before the cast to a byte, which would turn 256 into 0 and make black
        // transparent.
        if (transparency->gray > 255) return std::nullopt;
        converter.keyed_ = true;
        converter.key_ = {std::uint8_t(transparency->gray), 0, 0};
    } else if (transparency && colourType == SPNG_COLOR_TYPE_TRUECOLOR) {
        if (transparency->red > 255 || transparency->green > 255 || transparency->blue > 255) return std::nullopt;
        converter.keyed_ = true;
        converter.key_ = {std::uint8_t(transparency->red), std::uint8_t(transparency->green),
                          std::uint8_t(transparency->blue)};
    }
    return converter;
}

bool PngRowConverter::convert(const std::uint8_t* row, std::uint32_t* out, int width) const {
    switch (colourType_) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
        keyed_ ? keyedGreyRow(row, out, width, key_[0]) : greyRow(row, out, width);
        return true;
    case SPNG_COLOR_TYPE_TRUECOLOR:
        keyed_ ? keyedRgbRow(row, out, width, key_) : rgbRow(row, out, width);
        return true;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: greyAlphaRow(row, out, width); return true;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: rgbaRow(row, out, width); return true;
    // make() lets no other type through, so what remains here is indexed, the one kind whose rows
    // can fail.
    default: return paletteRow(row, out, width, palette_, paletteEntries_);
    }
}

}  // namespace ui::detail
