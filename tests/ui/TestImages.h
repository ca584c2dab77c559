#pragma once

// Encoders for images made inside the tests.

#include <spng.h>
#include <turbojpeg.h>
#include <zlib.h>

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
    std::vector<std::uint16_t> colourKey;    // tRNS for grey (one value) or RGB (three) images
    int filterChoice = 0;                    // SPNG_FILTER_CHOICE_… flags; 0 leaves the encoder's own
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
    if (!spec.colourKey.empty()) {
        spng_trns trns{};
        trns.gray = spec.colourKey[0];
        if (spec.colourKey.size() == 3) {
            trns.red = spec.colourKey[0];
            trns.green = spec.colourKey[1];
            trns.blue = spec.colourKey[2];
        }
        spng_set_trns(ctx, &trns);
    }
    if (spec.filterChoice != 0) spng_set_option(ctx, SPNG_FILTER_CHOICE, spec.filterChoice);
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

// An RGBA PNG of one colour, any size: its rows are deflated as they are made, never held, so that an image of
// 8192 by 8192 (256 MB decoded) costs the test a few hundred KB, and takes it half a second, when all four bytes
// of the colour are the same (white, or transparent black). An interlaced one has the seven passes.
inline Bytes largeSolidPng(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                           std::uint8_t a = 255, bool interlaced = false) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&png](const char* type, const Bytes& data) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(data.size() >> s));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(crc >> s));
    };
    Bytes ihdr;
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> s));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    chunk("IHDR", ihdr);

    // Runs of one byte compress best and fastest as runs; other colours need the general matcher.
    const bool oneByte = r == g && g == b && b == a;
    z_stream z{};
    deflateInit2(&z, oneByte ? 9 : 1, Z_DEFLATED, 15, 9, oneByte ? Z_RLE : Z_DEFAULT_STRATEGY);
    Bytes idat, out(1 << 16);
    auto feed = [&](Bytes& in, int flush) {
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(in.size());
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            idat.insert(idat.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    struct Pass { std::uint32_t x, y, dx, dy; };
    const std::vector<Pass> adam7 = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const std::vector<Pass> passes = interlaced ? adam7 : std::vector<Pass>{{0, 0, 1, 1}};
    for (const Pass& pass : passes) {
        const std::uint32_t across = w > pass.x ? (w - pass.x + pass.dx - 1) / pass.dx : 0;
        const std::uint32_t down = h > pass.y ? (h - pass.y + pass.dy - 1) / pass.dy : 0;
        if (across == 0) continue;
        Bytes row = {0};  // no filter
        for (std::uint32_t x = 0; x < across; ++x) row.insert(row.end(), {r, g, b, a});
        for (std::uint32_t y = 0; y < down; ++y) feed(row, Z_NO_FLUSH);
    }
    Bytes none;
    feed(none, Z_FINISH);
    deflateEnd(&z);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return png;
}

// zlib's stream of `megabytes` MB of one byte: a few hundred bytes a megabyte.
inline Bytes deflatedRun(std::uint8_t byte, std::size_t megabytes) {
    Bytes run(1 << 20, byte), out, buffer(1 << 16);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE);
    for (std::size_t i = 0; i < megabytes; ++i) {
        z.next_in = run.data();
        z.avail_in = static_cast<uInt>(run.size());
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, i + 1 == megabytes ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// The PNG with one more chunk right after its header.
inline Bytes withChunk(Bytes png, const char* type, const Bytes& data) {
    Bytes chunk;
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(data.size() >> s));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    chunk.insert(chunk.end(), body.begin(), body.end());
    const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(crc >> s));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // the signature and IHDR
    return png;
}

// An RGB JPEG of `rgb` (three bytes a pixel); CMYK input when `cmyk` (four bytes a pixel).
inline Bytes encodeJpeg(int w, int h, const Bytes& pixels, bool cmyk = false, int quality = 95, int flags = 0) {
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int format = cmyk ? TJPF_CMYK : TJPF_RGB;
    int rc = tjCompress2(tj, pixels.data(), w, 0, h, format, &jpeg, &size, TJSAMP_444, quality, flags);
    Bytes out;
    if (rc == 0) out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

inline Bytes solidJpeg(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool progressive = false) {
    Bytes row, rgb;
    for (int x = 0; x < w; ++x) row.insert(row.end(), {r, g, b});
    rgb.reserve(row.size() * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) rgb.insert(rgb.end(), row.begin(), row.end());
    return encodeJpeg(w, h, rgb, false, 95, progressive ? TJFLAG_PROGRESSIVE : 0);
}

// A real JPEG whose frame header (baseline or progressive) is rewritten to declare another size: what it costs
// to decode is decided before its data shows that it holds far less.
inline Bytes declaringSize(Bytes jpeg, std::uint16_t w, std::uint16_t h) {
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2)) {
            jpeg[i + 5] = h >> 8, jpeg[i + 6] = h & 0xff, jpeg[i + 7] = w >> 8, jpeg[i + 8] = w & 0xff;
            break;
        }
    return jpeg;
}

// Channels of a premultiplied ARGB32 value.
inline int alpha(std::uint32_t p) { return p >> 24; }
inline int red(std::uint32_t p) { return (p >> 16) & 0xff; }
inline int green(std::uint32_t p) { return (p >> 8) & 0xff; }
inline int blue(std::uint32_t p) { return p & 0xff; }

}  // namespace testimages
