/*
 * Decodes a PNG through a libspng context that is first checked against the plan. A whole decode
 * tries the fast path, then lets libspng write into the surface and converts the pixels there. A
 * reduced decode feeds RGBA rows to an AreaReducer, so the full-size image is held in memory only
 * when it is interlaced. Any failure returns null, and the partly filled surface goes with its
 * last owner.
 */
#include "platform/ui/detail/PngDecoder.h"

#include "platform/ui/Image.h"
#include "platform/ui/detail/AreaReducer.h"
#include "platform/ui/detail/DecodePlan.h"
#include "platform/ui/detail/ImageDecoder.h"
#include "platform/ui/detail/PngFastPath.h"

#include <cairo.h>
#include <spng.h>

#include <cstring>
#include <vector>

namespace ui::detail {

namespace {

// Rounds to the nearest value: 3 at alpha 128 is 1.506, and (384 + 127) / 255 gives 2. The result
// is never above `a`, as premultiplied pixels require.
std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }

// RGBA bytes (straight alpha) to native-endian premultiplied ARGB32, in place.
void rgbaToArgb(std::uint8_t* row, int width) {
    for (int x = 0; x < width; ++x) {
        std::uint8_t* p = row + x * 4;
        // All four bytes are read before the packed pixel overwrites them. Opaque pixels, whose
        // colours premultiplying would not change, skip the divisions.
        std::uint8_t r = p[0], g = p[1], b = p[2], a = p[3];
        std::uint32_t v = a == 255 ? 0xff000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b
                                   : (std::uint32_t(a) << 24) | (std::uint32_t(premultiply(r, a)) << 16) |
                                         (std::uint32_t(premultiply(g, a)) << 8) | premultiply(b, a);
        std::memcpy(p, &v, 4);
    }
}

using Context = std::unique_ptr<spng_ctx, void (*)(spng_ctx*)>;

// Gives an empty context on any failure. libspng reads from `bytes` in place, so they must outlive
// the context. The limits are set before the header is asked for, so that they already hold when
// libspng starts to read chunks.
Context open(std::span<const std::uint8_t> bytes, const DecodePlan& plan) {
    Context ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx) return ctx;
    spng_set_image_limits(ctx.get(), Image::maxDimension, Image::maxDimension);
    spng_set_chunk_limits(ctx.get(), pngMetadataLimit, pngMetadataLimit);
    spng_ihdr ihdr;
    // The header libspng reads must be the one the plan was made from.
    if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0 || spng_get_ihdr(ctx.get(), &ihdr) != 0 ||
        ihdr.width != std::uint32_t(plan.header.width) || ihdr.height != std::uint32_t(plan.header.height) ||
        (ihdr.interlace_method != 0) != plan.header.interlaced)
        ctx.reset();
    return ctx;
}

// Every colour type, bit depth and palette comes out as 8-bit RGBA, with tRNS applied. The common PNGs take the
// fast path; what it leaves, libspng decodes.
std::shared_ptr<_cairo_surface> decodeWhole(spng_ctx* ctx, std::span<const std::uint8_t> bytes,
                                            const DecodePlan& plan) {
    auto surface = makeSurface(plan.width, plan.height);
    if (!surface) return nullptr;
    // The fast path inflates from `bytes` itself and asks the context just for header, palette and
    // transparency, so the context can still decode the image after a refusal. Whatever pixels
    // were written by then are overwritten.
    if (decodePngFast(ctx, bytes, surface.get())) return surface;
    std::uint8_t* data = cairo_image_surface_get_data(surface.get());
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
    // libspng works this out from the header it read. A surface of another size, or with padded
    // rows, fails the comparison instead of being overrun.
    std::size_t needed = 0;
    // ARGB32 rows are exactly four bytes a pixel, so the RGBA8 image decodes straight into the surface.
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &needed) != 0 || stride * std::size_t(plan.height) != needed)
        return nullptr;
    cairo_surface_flush(surface.get());
    if (spng_decode_image(ctx, data, needed, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) return nullptr;
    for (int y = 0; y < plan.height; ++y) rgbaToArgb(data + std::size_t(y) * stride, plan.width);
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

std::shared_ptr<_cairo_surface> decodeReduced(spng_ctx* ctx, const DecodePlan& plan) {
    auto surface = makeSurface(plan.width, plan.height);
    if (!surface) return nullptr;
    const int width = plan.header.width, height = plan.header.height;
    const std::size_t rowBytes = std::size_t(width) * 4;
    AreaReducer reducer(width, height, surface.get());
    if (plan.header.interlaced) {
        // The passes of an interlaced image fill in rows all over it, so it is decoded whole
        // before the first row goes to the reducer. An allocation that fails gives null here, not
        // an exception.
        std::unique_ptr<std::uint8_t[]> whole(new (std::nothrow) std::uint8_t[rowBytes * std::size_t(height)]);
        if (!whole || spng_decode_image(ctx, whole.get(), rowBytes * std::size_t(height), SPNG_FMT_RGBA8,
                                        SPNG_DECODE_TRNS) != 0)
            return nullptr;
        for (int y = 0; y < height; ++y) reducer.addRgbaRow(whole.get() + std::size_t(y) * rowBytes);
        return reducer.done() ? surface : nullptr;
    }
    // With the progressive flag and no buffer this call just prepares the decode; the rows come
    // from spng_decode_row.
    if (spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return nullptr;
    std::vector<std::uint8_t> row(rowBytes);
    int status = 0;
    do {
        status = spng_decode_row(ctx, row.data(), row.size());
        // SPNG_EOI arrives together with the last row, not after it, so that row must still be
        // added before the loop ends.
        if (status != 0 && status != SPNG_EOI) return nullptr;
        reducer.addRgbaRow(row.data());
    } while (status != SPNG_EOI);
    return reducer.done() ? surface : nullptr;
}

}  // namespace

std::shared_ptr<_cairo_surface> decodePng(std::span<const std::uint8_t> bytes, const DecodePlan& plan) {
    Context ctx = open(bytes, plan);
    if (!ctx) return nullptr;
    return plan.reduce ? decodeReduced(ctx.get(), plan) : decodeWhole(ctx.get(), bytes, plan);
}

}  // namespace ui::detail
