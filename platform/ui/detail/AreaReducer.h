#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct _cairo_surface;

namespace ui::detail {

// Shrinks an image, fed row by row from the top, into a smaller premultiplied ARGB32 surface: each pixel there
// is the mean of the source pixels it covers, taken premultiplied so that transparent pixels lend no colour.
// It holds one row of sums, so a source of any height costs no more than its width.
class AreaReducer {
public:
    // `target` is an ARGB32 surface no larger than the source either way.
    AreaReducer(int sourceWidth, int sourceHeight, _cairo_surface* target);

    // The memory a reducer of this source and target width holds.
    static std::size_t bytesFor(int sourceWidth, int targetWidth);

    // Four bytes a pixel: red, green, blue and straight alpha.
    void addRgbaRow(const std::uint8_t* row);
    // Premultiplied ARGB32 in native order, as Cairo keeps it.
    void addArgbRow(const std::uint32_t* row);
    // Every source row has been added, and the surface holds the result.
    bool done() const { return sourceRow_ == sourceHeight_; }

private:
    void add(int x, std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b);
    void endRow();
    void writeTargetRow();

    int sourceWidth_, sourceHeight_, targetWidth_, targetHeight_;
    std::uint8_t* targetData_;
    std::size_t targetStride_;
    _cairo_surface* target_;
    std::vector<int> targetColumn_;   // for each source column
    std::vector<int> columnsIn_;      // source columns in each target column
    std::vector<std::uint64_t> sums_;  // alpha, red, green, blue of each target column, premultiplied × 255
    int sourceRow_ = 0, targetRow_ = 0, rowsIn_ = 0;
};

}  // namespace ui::detail
