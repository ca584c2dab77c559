#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ui::detail {

// The data of a PNG's IDAT chunks: the first and those that follow it directly, each with its CRC checked, up to
// the first other chunk or where the file is cut short. No value when a CRC is wrong or there is no IDAT. What
// comes before the first IDAT is not judged here.
std::optional<std::vector<std::span<const std::uint8_t>>> pngImageData(std::span<const std::uint8_t> png);

}  // namespace ui::detail
