#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct _cairo_surface;

namespace ui::detail {

struct DecodePlan;

// A new ARGB32 surface of width × height pixels, or null when that is empty or over Image's limits.
std::shared_ptr<_cairo_surface> makeSurface(int width, int height);

// The image the plan was made for, as a premultiplied ARGB32 surface of the plan's size; null for broken or
// truncated data.
std::shared_ptr<_cairo_surface> decodeImage(std::span<const std::uint8_t> bytes, const DecodePlan& plan);

}  // namespace ui::detail
