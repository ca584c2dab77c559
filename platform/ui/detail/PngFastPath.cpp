/*
 * Decodes 8-bit, non-interlaced PNGs with its own row loop. IDAT chunks feed an inflater, a row
 * stream hands out windows of stored rows, and each row is unfiltered against the one above it,
 * then converted into the surface. libspng supplies the header, palette and transparency. A
 * refusal, before the loop or midway, returns false; success is reported only once the full height
 * has been written and the stream has ended cleanly.
 */
#include "platform/ui/detail/PngFastPath.h"

#include "platform/ui/detail/PngImageData.h"
#include "platform/ui/detail/PngInflater.h"
#include "platform/ui/detail/PngRowConverter.h"
#include "platform/ui/detail/PngRowStream.h"
#include "platform/ui/detail/PngUnfilter.h"

#include <cairo.h>
#include <spng.h>

#include <optional>
#include <vector>

namespace ui::detail {

namespace {

// Rows are inflated this many bytes at a time, so that a window is still in the cache when it is unfiltered.
constexpr std::size_t windowBytes = 128u << 10;

std::optional<PngRowConverter> converterFor(spng_ctx* ctx, const spng_ihdr& ihdr) {
    spng_plte palette{};
    spng_trns transparency{};
    // SPNG_ECHUNKAVAIL means that the chunk is absent, which is no error; the converter is then
    // given null for it.
    const int paletteStatus = spng_get_plte(ctx, &palette);
    const int transparencyStatus = spng_get_trns(ctx, &transparency);
    // Any complaint of libspng's about the chunks before the image data is its to report.
    if ((paletteStatus != 0 && paletteStatus != SPNG_ECHUNKAVAIL) ||
        (transparencyStatus != 0 && transparencyStatus != SPNG_ECHUNKAVAIL))
        return std::nullopt;
    return PngRowConverter::make(ihdr.color_type, paletteStatus == 0 ? &palette : nullptr,
                                 transparencyStatus == 0 ? &transparency : nullptr);
}

}  // namespace

// Adds up what decodePngFast allocates: the inflater, the stream's window and the two row buffers.
// A change to the buffers there must be made here too.
std::size_t pngFastPathBytes(std::size_t rowBytes) {
    return PngInflater::bytes() + PngRowStream::bytesFor(rowBytes + 1, windowBytes, pngRowPadding) +
           2 * (rowBytes + pngRowPadding);
}

bool decodePngFast(spng_ctx* ctx, std::span<const std::uint8_t> png, _cairo_surface* surface) {
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx, &ihdr) != 0 || ihdr.bit_depth != 8 || ihdr.interlace_method != 0) return false;
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    if (ihdr.width != std::uint32_t(width) || ihdr.height != std::uint32_t(height)) return false;
    const std::optional<PngRowConverter> converter = converterFor(ctx, ihdr);
    if (!converter) return false;

    const int pixelBytes = PngRowConverter::pixelBytes(ihdr.color_type);
    const std::size_t rowBytes = std::size_t(width) * std::size_t(pixelBytes);
    const std::size_t storedRowBytes = rowBytes + 1;  // the filter type first
    // The vectors start zeroed, and the first row needs that: PNG filters take the row above it as
    // all zeros.
    std::vector<std::uint8_t> prior(rowBytes + pngRowPadding), current(rowBytes + pngRowPadding);

    std::uint8_t* pixels = cairo_image_surface_get_data(surface);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(surface));
    PngInflater inflater{PngImageData(png)};
    PngRowStream stream(inflater, storedRowBytes, height, windowBytes, pngRowPadding);
    cairo_surface_flush(surface);
    int y = 0, rows = 0;
    // A null window may mean the end or a failure, which the checks after the loop tell apart. `y`
    // counts on across windows, while `r` restarts in each.
    while (const std::uint8_t* window = stream.nextWindow(rows)) {
        for (int r = 0; r < rows; ++r, ++y) {
            const std::uint8_t* stored = window + storedRowBytes * std::size_t(r);
            auto* out = reinterpret_cast<std::uint32_t*>(pixels + stride * std::size_t(y));
            if (!unfilterPngRow(stored[0], pixelBytes, stored + 1, prior.data(), current.data(), rowBytes) ||
                !converter->convert(current.data(), out, width))
                return false;
            // The row just unfiltered becomes the one above the next. This comes after the
            // conversion, which still reads `current`, and swaps the buffers without copying.
            prior.swap(current);
        }
    }
    if (y != height || !stream.endsCleanly()) return false;
    cairo_surface_mark_dirty(surface);
    return true;
}

}  // namespace ui::detail
