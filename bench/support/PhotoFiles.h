/*
 * Computes a packed RGB picture from its size alone and encodes it in memory. The seed is fixed,
 * so equal sizes give equal pixels on every run. Both encoders need the width and height the
 * pixels were made with, hand back a vector that owns its bytes, and end the program if encoding
 * fails.
 */
#pragma once

// A 4000 x 3000 photo-like picture (smooth light, edges and fine grain, as a camera gives), encoded as JPEG and
// PNG with the libraries' usual settings, for the photo benchmarks.

#include <spng.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

using Bytes = std::vector<std::uint8_t>;

inline Bytes photoPixels(int w, int h) {
    Bytes rgb(std::size_t(w) * std::size_t(h) * 3);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so the grain runs from -8 to 7.
            const int grain = int(seed >> 28) - 8;
            // Squares of 250 pixels alternate: x 250, y 0 sums to 1, no edge; x 250, y 250 sums to
            // 2, edge.
            const bool edge = ((x / 250) + (y / 250)) % 2 == 0;
            std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
            const int r = x * 200 / w + (edge ? 40 : 0) + grain;
            const int g = y * 180 / h + 30 + grain;
            const int b = (x + y) * 120 / (w + h) + (edge ? 0 : 60) + grain;
            // Dark pixels can fall to -8, which the cast alone would wrap to a bright 248.
            p[0] = std::uint8_t(std::clamp(r, 0, 255));
            p[1] = std::uint8_t(std::clamp(g, 0, 255));
            p[2] = std::uint8_t(std::clamp(b, 0, 255));
        }
    }
    return rgb;
}

inline Bytes encodeJpeg(const Bytes& rgb, int w, int h, int quality = 90) {
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Pitch 0 means rows without padding; the null out lets the library allocate, hence tjFree.
    if (tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, quality, 0) != 0) {
        std::fprintf(stderr, "photo benchmark: the JPEG cannot be made\n");
        std::exit(1);
    }
    Bytes jpeg(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

inline Bytes encodePng(const Bytes& rgb, int w, int h) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(w);
    ihdr.height = std::uint32_t(h);
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    ihdr.bit_depth = 8;
    spng_set_ihdr(ctx, &ihdr);
    int error = spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    std::size_t size = 0;
    // The buffer now belongs to the caller, so it outlives the context and is freed here after
    // copying.
    void* out = error ? nullptr : spng_get_png_buffer(ctx, &size, &error);
    spng_ctx_free(ctx);
    if (!out) {
        std::fprintf(stderr, "photo benchmark: the PNG cannot be made\n");
        std::exit(1);
    }
    Bytes png(static_cast<std::uint8_t*>(out), static_cast<std::uint8_t*>(out) + size);
    std::free(out);
    return png;
}

}  // namespace bench
