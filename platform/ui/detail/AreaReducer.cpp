/*
 * Shrinks an image into a cairo surface by averaging the source pixels that fall on each target
 * pixel. Rows come in from the top, one call each, and sums are kept for just the current target
 * row. The target must be no larger than the source in either direction, or some of its pixels
 * would have nothing to average.
 */
#include "platform/ui/detail/AreaReducer.h"

#include <cairo.h>

#include <algorithm>

namespace ui::detail {

AreaReducer::AreaReducer(int sourceWidth, int sourceHeight, cairo_surface_t* target)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), targetWidth_(cairo_image_surface_get_width(target)),
      targetHeight_(cairo_image_surface_get_height(target)), targetData_(cairo_image_surface_get_data(target)),
      targetStride_(static_cast<std::size_t>(cairo_image_surface_get_stride(target))), target_(target),
      targetColumn_(static_cast<std::size_t>(sourceWidth)), columnsIn_(static_cast<std::size_t>(targetWidth_)),
      sums_(static_cast<std::size_t>(targetWidth_) * 4) {
    cairo_surface_flush(target_);
    for (int x = 0; x < sourceWidth_; ++x) {
        // Five source columns onto two give 0, 0, 0, 1, 1, so columnsIn_ becomes 3 and 2.
        int column = static_cast<int>(std::int64_t(x) * targetWidth_ / sourceWidth_);
        targetColumn_[static_cast<std::size_t>(x)] = column;
        ++columnsIn_[static_cast<std::size_t>(column)];
    }
}

std::size_t AreaReducer::bytesFor(int sourceWidth, int targetWidth) {
    return std::size_t(sourceWidth) * sizeof(int) +
           std::size_t(targetWidth) * (sizeof(int) + 4 * sizeof(std::uint64_t));
}

void AreaReducer::add(int x, std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    std::uint64_t* sum = &sums_[static_cast<std::size_t>(targetColumn_[static_cast<std::size_t>(x)]) * 4];
    sum[0] += a;
    sum[1] += r;
    sum[2] += g;
    sum[3] += b;
}

void AreaReducer::addRgbaRow(const std::uint8_t* row) {
    if (done()) return;
    for (int x = 0; x < sourceWidth_; ++x) {
        const std::uint8_t* p = row + 4 * x;
        const std::uint32_t a = p[3];
        // Colour times alpha is a premultiplied value times 255, so clear pixels add no colour:
        // 200 at alpha 128 adds 25600.
        add(x, a, p[0] * a, p[1] * a, p[2] * a);
    }
    endRow();
}

void AreaReducer::addArgbRow(const std::uint32_t* row) {
    if (done()) return;
    for (int x = 0; x < sourceWidth_; ++x) {
        const std::uint32_t p = row[x];
        // These colours are taken as already multiplied by alpha; times 255 they match the scale
        // of addRgbaRow.
        add(x, p >> 24, ((p >> 16) & 0xff) * 255, ((p >> 8) & 0xff) * 255, (p & 0xff) * 255);
    }
    endRow();
}

void AreaReducer::endRow() {
    ++rowsIn_;
    ++sourceRow_;
    // With five rows onto two, the third gives 3 * 2 / 5 = 1 and writes target row 0 from three
    // rows; the fifth writes row 1 from two.
    const int nextTarget =
        done() ? targetHeight_ : static_cast<int>(std::int64_t(sourceRow_) * targetHeight_ / sourceHeight_);
    if (nextTarget == targetRow_) return;
    writeTargetRow();
    ++targetRow_;
    rowsIn_ = 0;
    std::fill(sums_.begin(), sums_.end(), 0);
    if (done()) cairo_surface_mark_dirty(target_);
}

void AreaReducer::writeTargetRow() {
    auto* out = reinterpret_cast<std::uint32_t*>(targetData_ + static_cast<std::size_t>(targetRow_) * targetStride_);
    for (int x = 0; x < targetWidth_; ++x) {
        const std::uint64_t count = std::uint64_t(columnsIn_[static_cast<std::size_t>(x)]) * std::uint64_t(rowsIn_);
        const std::uint64_t* sum = &sums_[static_cast<std::size_t>(x) * 4];
        const std::uint64_t colourCount = 255 * count;
        // Adding half the divisor rounds to nearest. One opaque red and one clear pixel give alpha
        // (255 + 1) / 2 = 128 and red (65025 + 255) / 510 = 128.
        const auto a = static_cast<std::uint32_t>((sum[0] + count / 2) / count);
        const auto r = static_cast<std::uint32_t>((sum[1] + colourCount / 2) / colourCount);
        const auto g = static_cast<std::uint32_t>((sum[2] + colourCount / 2) / colourCount);
        const auto b = static_cast<std::uint32_t>((sum[3] + colourCount / 2) / colourCount);
        out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

}  // namespace ui::detail
