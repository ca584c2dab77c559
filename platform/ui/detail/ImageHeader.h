#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ui::detail {

// What a PNG or JPEG file says of itself before its pixels: enough to know what decoding it will cost.
struct ImageHeader {
    enum class Format { Png, Jpeg };
    Format format = Format::Png;
    int width = 0, height = 0;
    // PNG: rows arrive in seven passes, so none is whole before the last pass.
    bool interlaced = false;
    // PNG: one row as stored, without its filter byte.
    std::size_t rowBytes = 0;
    // JPEG: memory for the coefficients of the whole image, which the decoder holds when the file has more than one
    // scan of its data (progressive files, or a first scan without every component); 0 for one interleaved scan.
    std::size_t coefficientBytes = 0;

    // Null for any other data, and for a header that is cut short or contradicts itself. The markers of a JPEG are
    // read as the decoder reads them, up to its first scan, so that a file cannot say one thing here and another there.
    static std::optional<ImageHeader> read(std::span<const std::uint8_t> bytes);
};

}  // namespace ui::detail
