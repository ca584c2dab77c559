#pragma once

#include <cstddef>
#include <cstdint>

namespace ui::detail {

// Bytes past the end of a row that unfilterPngRow() may read in `filtered` and `prior` and write in `out`: its
// fast steps move whole pixels of four bytes, or sixteen bytes at a time.
inline constexpr std::size_t pngRowPadding = 16;

// Undoes one row's filter (0 none, 1 sub, 2 up, 3 average, 4 Paeth) of `rowBytes` bytes at `pixelBytes` bytes a
// pixel (1 to 4, 8-bit samples), from `filtered` into `out`, against the row above as unfiltered (`prior`, zeros
// for the first row). False for any other filter type. None of the three may overlap.
bool unfilterPngRow(int filter, int pixelBytes, const std::uint8_t* filtered, const std::uint8_t* prior,
                    std::uint8_t* out, std::size_t rowBytes);

}  // namespace ui::detail
