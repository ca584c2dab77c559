#pragma once

// Encoders for images made inside the tests.

#include <spng.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testimages {

using Bytes = std::vector<std::uint8_t>;

struct PngSpec {
    PngSpec(std::uint32_t w, std::uint32_t h, std::uint8_t type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA,
            std::uint8_t depth = 8, std::uint8_t interlaced = 0, std::vector<spng_plte_entry> plte = {},
            std::vector<std::uint8_t> plteAlpha = {})
        : width(w), height(h), colorType(type), bitDepth(depth), interlace(interlaced), palette(std::move(plte)),
          paletteAlpha(std::move(plteAlpha)) {}
    std::uint32_t width = 0, height = 0;
    std::uint8_t colorType = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    std::uint8_t bitDepth = 8;
    std::uint8_t interlace = 0;
    std::vector<spng_plte_entry> palette;
    std::vector<std::uint8_t> paletteAlpha;  // tRNS for palette images
};

// `rows` are in the PNG's own sample layout.
inline Bytes encodePng(const PngSpec& spec, const Bytes& rows) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = spec.width;
    ihdr.height = spec.height;
    ihdr.color_type = spec.colorType;
    ihdr.bit_depth = spec.bitDepth;
    ihdr.interlace_method = spec.interlace;
    spng_set_ihdr(ctx, &ihdr);
    if (!spec.palette.empty()) {
        spng_plte plte{};
        plte.n_entries = static_cast<std::uint32_t>(spec.palette.size());
        for (std::size_t i = 0; i < spec.palette.size(); ++i) plte.entries[i] = spec.palette[i];
        spng_set_plte(ctx, &plte);
    }
    if (!spec.paletteAlpha.empty()) {
        spng_trns trns{};
        trns.n_type3_entries = static_cast<std::uint32_t>(spec.paletteAlpha.size());
        for (std::size_t i = 0; i < spec.paletteAlpha.size(); ++i) trns.type3_alpha[i] = spec.paletteAlpha[i];
        spng_set_trns(ctx, &trns);
    }
    Bytes out;
    if (spng_encode_image(ctx, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        std::size_t len = 0;
        int error = 0;
        auto* buffer = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &len, &error));
        if (buffer) out.assign(buffer, buffer + len);
        std::free(buffer);
    }
    spng_ctx_free(ctx);
    return out;
}

// An 8-bit RGBA PNG of one colour.
inline Bytes solidPng(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      std::uint8_t a = 255) {
    Bytes rows;
    for (std::uint32_t i = 0; i < w * h; ++i) rows.insert(rows.end(), {r, g, b, a});
    return encodePng({w, h}, rows);
}

// An RGB JPEG of `rgb` (three bytes a pixel); CMYK input when `cmyk` (four bytes a pixel).
inline Bytes encodeJpeg(int w, int h, const Bytes& pixels, bool cmyk = false, int quality = 95) {
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int format = cmyk ? TJPF_CMYK : TJPF_RGB;
    int rc = tjCompress2(tj, pixels.data(), w, 0, h, format, &jpeg, &size, TJSAMP_444, quality, 0);
    Bytes out;
    if (rc == 0) out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

inline Bytes solidJpeg(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Bytes rgb;
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
    return encodeJpeg(w, h, rgb);
}

// Channels of a premultiplied ARGB32 value.
inline int alpha(std::uint32_t p) { return p >> 24; }
inline int red(std::uint32_t p) { return (p >> 16) & 0xff; }
inline int green(std::uint32_t p) { return (p >> 8) & 0xff; }
inline int blue(std::uint32_t p) { return p & 0xff; }

}  // namespace testimages
