/*
 * Keeps measured sizes in a hash map beside a list of key pointers in order of use. Each entry
 * holds its place in the list, so a hit moves to the front without a search. Entry and list node
 * must be added and removed together.
 */
#include "platform/ui/detail/MeasureCache.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace ui::detail {

std::size_t MeasureCache::Hash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>()(k.text);
    // Keys compare floats by value but are hashed by their bits, so equal keys need equal bits.
    float width = k.width + 0.0f, height = k.height + 0.0f;  // -0 and 0 are one key
    std::uint32_t w, hh;
    std::memcpy(&w, &width, 4);
    std::memcpy(&hh, &height, 4);
    for (std::size_t v : {std::hash<const void*>()(k.font), std::size_t(w), std::size_t(hh), std::size_t(k.mode),
                          std::size_t(k.lines)})
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

const Size* MeasureCache::find(const Key& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    age_.splice(age_.begin(), age_, it->second.age);
    return &it->second.size;
}

void MeasureCache::insert(Key key, Size size) {
    if (capacity_ == 0) return;
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.size = size;
        age_.splice(age_.begin(), age_, it->second.age);
        return;
    }
    if (entries_.size() >= capacity_) {
        // Erasing leaves the last pointer dangling, so it is popped at once, unread.
        entries_.erase(*age_.back());
        age_.pop_back();
    }
    // The entry goes in first because the list needs the address of the key inside the map.
    auto it = entries_.emplace(std::move(key), Entry{size, {}}).first;
    age_.push_front(&it->first);
    it->second.age = age_.begin();
}

}  // namespace ui::detail
