#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct _cairo_surface;

namespace ui::detail {

struct DecodePlan;

// A JPEG (TurboJPEG), RGB, grey or CMYK, into an opaque ARGB32 surface at the plan's scale, reduced further when
// the plan says so. Null for broken or truncated data.
std::shared_ptr<_cairo_surface> decodeJpeg(std::span<const std::uint8_t> bytes, const DecodePlan& plan);

}  // namespace ui::detail
