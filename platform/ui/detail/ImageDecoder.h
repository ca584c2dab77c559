#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct _cairo_surface;

namespace ui::detail {

// A new ARGB32 surface of width × height pixels, or null when that is empty or over Image's limits.
std::shared_ptr<_cairo_surface> makeSurface(int width, int height);

// PNG (libspng) or JPEG (TurboJPEG) into a premultiplied ARGB32 surface; null for anything else, for broken or
// truncated data and for declared sizes over Image's limits. A positive maxPixelSize lets a JPEG decode at a
// reduced scale (see Image::fromData).
std::shared_ptr<_cairo_surface> decodeImage(std::span<const std::uint8_t> bytes, int maxPixelSize);

}  // namespace ui::detail
