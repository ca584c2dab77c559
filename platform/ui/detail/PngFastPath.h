#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct _cairo_surface;
struct spng_ctx;

namespace ui::detail {

// The most the fast path holds for a PNG with rows of `rowBytes` bytes (without their filter type), beside the
// surface and libspng's context.
std::size_t pngFastPathBytes(std::size_t rowBytes);

// The common PNGs (8 bits a sample, not interlaced, any colour type) decoded whole into `surface`, an ARGB32
// surface of the image's size, without libspng's row loop: the image data inflated a window of rows at a time,
// each row unfiltered and converted as it arrives. `ctx` has read the header, and its reading of the chunks
// before the image data (palette, transparency, and its checks of them) is what this relies on.
// False, with the surface's pixels undefined, for anything it does not decode exactly as libspng would, or finds
// amiss: the caller then decodes with libspng, whose outcome stands.
bool decodePngFast(spng_ctx* ctx, std::span<const std::uint8_t> png, _cairo_surface* surface);

}  // namespace ui::detail
