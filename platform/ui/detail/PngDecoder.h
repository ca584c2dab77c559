#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct _cairo_surface;

namespace ui::detail {

struct DecodePlan;

// A PNG (libspng), every colour type and depth, into a premultiplied ARGB32 surface as the plan says: whole, or
// reduced as its rows arrive (an interlaced image only once it is whole). Null for broken or truncated data.
std::shared_ptr<_cairo_surface> decodePng(std::span<const std::uint8_t> bytes, const DecodePlan& plan);

}  // namespace ui::detail
