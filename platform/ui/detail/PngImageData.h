#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ui::detail {

// A PNG's IDAT chunks, read one at a time: the first and those that follow it directly, each with its CRC checked,
// up to the first other chunk or where the file is cut short. Nothing is held for chunks already read, so a file of
// many small chunks costs no more than one. What comes before the first IDAT is not judged here.
class PngImageData {
public:
    explicit PngImageData(std::span<const std::uint8_t> png);

    // The next chunk's data; no value once the run has ended, or at a wrong CRC (then failed()).
    std::optional<std::span<const std::uint8_t>> next();
    bool failed() const { return failed_; }

private:
    std::span<const std::uint8_t> png_;
    std::size_t at_;
    bool inRun_ = false, ended_ = false, failed_ = false;
};

}  // namespace ui::detail
