#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// The heights of a feed's tiles by index, kept for the column width each was measured at, so that a full
// layout at a width seen before (a rotation and back, a turn upside down) measures no caption again.
// Heights of the last kWidthsKept widths are kept: a device has one column width per orientation.
class TileHeightCache {
public:
    static constexpr std::size_t kWidthsKept = 2;

    std::optional<float> find(std::size_t index, float columnWidth) const;
    void keep(std::size_t index, float columnWidth, float height);
    // The items changed other than by appending at the end: every kept height goes.
    void clear() { columns_.clear(); }

private:
    struct Column {
        float width = 0;
        std::vector<float> heights;  // NaN where not measured yet
    };
    std::vector<Column> columns_;  // the width used last first
};
