/*
 * Stores measured tile heights in one list per column width, the width written last at the front,
 * and gives nothing for a tile that has no kept height.
 */
#include "catalogue/TileHeightCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<float> TileHeightCache::find(std::size_t index, float columnWidth) const {
    for (const Column& column : columns_) {
        if (column.width != columnWidth) continue;
        if (index >= column.heights.size() || std::isnan(column.heights[index])) return std::nullopt;
        return column.heights[index];
    }
    return std::nullopt;
}

void TileHeightCache::keep(std::size_t index, float columnWidth, float height) {
    auto it = std::find_if(columns_.begin(), columns_.end(), [&](const Column& c) { return c.width == columnWidth; });
    if (it == columns_.end()) {
        // The back entry is the width written longest ago, as find does not reorder.
        if (columns_.size() == kWidthsKept) columns_.pop_back();
        it = columns_.insert(columns_.begin(), Column{columnWidth, {}});
    } else if (it != columns_.begin()) {
        std::rotate(columns_.begin(), it, it + 1);
        it = columns_.begin();
    }
    std::vector<float>& heights = it->heights;
    // Keeping index 5 in an empty list makes six entries, 0 to 4 being NaN, which find reports as
    // not measured.
    if (index >= heights.size()) heights.resize(index + 1, std::numeric_limits<float>::quiet_NaN());
    heights[index] = height;
}
