#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/LineBreakMode.h"

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace ui::detail {

struct FontData;

// Measurements already made, the least recently used dropped first when it is full. A grid lays out every tile
// again on a reload or a rotation, and shaping the same titles again is most of a measurement's cost; a grid
// longer than the cache keeps the titles it lays out most often. Not thread-safe: each thread keeps its own.
class MeasureCache {
public:
    struct Key {
        const FontData* font;
        std::string text;
        float width, height;
        LineBreakMode mode;
        int lines;
        bool operator==(const Key&) const = default;
    };
    explicit MeasureCache(std::size_t capacity) : capacity_(capacity) {}

    // A hit becomes the most recently used.
    const Size* find(const Key& key);
    void insert(Key key, Size size);
    std::size_t size() const { return entries_.size(); }

private:
    struct Hash {
        std::size_t operator()(const Key& key) const;
    };
    // The keys live in the map's nodes, which never move, so the age list points at them.
    using Age = std::list<const Key*>;  // most recently used first
    struct Entry {
        Size size;
        Age::iterator age;
    };

    std::size_t capacity_;
    std::unordered_map<Key, Entry, Hash> entries_;
    Age age_;
};

}  // namespace ui::detail
