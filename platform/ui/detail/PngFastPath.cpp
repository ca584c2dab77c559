#include "platform/ui/detail/PngFastPath.h"

#include "platform/ui/detail/PngImageData.h"
#include "platform/ui/detail/PngInflater.h"
#include "platform/ui/detail/PngRowConverter.h"
#include "platform/ui/detail/PngUnfilter.h"

#include <cairo.h>
#include <spng.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace ui::detail {

namespace {

// Rows are inflated this many bytes at a time, so that a window stays in the cache while it is unfiltered.
constexpr std::size_t windowBytes = 256u << 10;

std::optional<PngRowConverter> converterFor(spng_ctx* ctx, const spng_ihdr& ihdr) {
    spng_plte palette{};
    spng_trns transparency{};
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

bool decodePngFast(spng_ctx* ctx, std::span<const std::uint8_t> png, _cairo_surface* surface) {
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx, &ihdr) != 0 || ihdr.bit_depth != 8 || ihdr.interlace_method != 0) return false;
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    if (ihdr.width != std::uint32_t(width) || ihdr.height != std::uint32_t(height)) return false;
    const std::optional<PngRowConverter> converter = converterFor(ctx, ihdr);
    if (!converter) return false;
    auto chunks = pngImageData(png);
    if (!chunks) return false;

    const int pixelBytes = PngRowConverter::pixelBytes(ihdr.color_type);
    const std::size_t rowBytes = std::size_t(width) * std::size_t(pixelBytes);
    const std::size_t storedRowBytes = rowBytes + 1;  // the filter type first
    const int windowRows = int(std::clamp<std::size_t>(windowBytes / storedRowBytes, 1, std::size_t(height)));
    std::vector<std::uint8_t> window(storedRowBytes * std::size_t(windowRows) + pngRowPadding);
    std::vector<std::uint8_t> prior(rowBytes + pngRowPadding), current(rowBytes + pngRowPadding);

    std::uint8_t* pixels = cairo_image_surface_get_data(surface);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(surface));
    PngInflater inflater(std::move(*chunks));
    cairo_surface_flush(surface);
    for (int y = 0; y < height;) {
        const int rows = std::min(windowRows, height - y);
        if (!inflater.read(window.data(), storedRowBytes * std::size_t(rows))) return false;
        for (int r = 0; r < rows; ++r, ++y) {
            const std::uint8_t* stored = window.data() + storedRowBytes * std::size_t(r);
            if (!unfilterPngRow(stored[0], pixelBytes, stored + 1, prior.data(), current.data(), rowBytes) ||
                !converter->convert(current.data(), reinterpret_cast<std::uint32_t*>(pixels + stride * std::size_t(y)),
                                    width))
                return false;
            prior.swap(current);
        }
    }
    if (!inflater.endsHere()) return false;
    cairo_surface_mark_dirty(surface);
    return true;
}

}  // namespace ui::detail
