#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct _cairo_surface;

namespace ui::detail {

struct DecodePlan;

// Metadata chunks (text, ICC profiles) longer than this, packed or unpacked, fail the decode: nothing here reads
// them. libspng bounds what it inflates only while its cache limit is at least its chunk limit, and growing its
// buffer to the limit may take half as much again, so a decode may hold twice this for them.
inline constexpr std::size_t pngMetadataLimit = 4u << 20;

// A PNG, every colour type and depth, into a premultiplied ARGB32 surface as the plan says: whole, or reduced as
// its rows arrive (an interlaced image only once it is whole). A whole image of 8-bit samples, not interlaced,
// takes the fast path; libspng decodes the rest, and what the fast path leaves. Null for broken or truncated data.
std::shared_ptr<_cairo_surface> decodePng(std::span<const std::uint8_t> bytes, const DecodePlan& plan);

}  // namespace ui::detail
