#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace core {

// A string-keyed dictionary of values that keeps insertion order (so enumeration is stable and files
// keep their order), looks keys up through a hash index, and keeps an entry's place when it is replaced.
// Small dictionaries (most items of a feed) are searched in order instead: cheaper than hashing.
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;

    Dictionary() = default;
    // Later duplicates replace earlier ones in place, as set() does.
    Dictionary(std::initializer_list<Entry> entries);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The value under `key`, or nullptr.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // The value under `key`, or the shared null.
    const Value& operator[](std::string_view key) const;

    // Stores `value` under `key`: a new key goes to the end, an existing one keeps its place.
    void set(std::string key, Value value);
    // Removes the entry; returns whether there was one. Later entries keep their order.
    bool erase(std::string_view key);
    void clear();
    // Makes room for `count` entries in all, so that filling a dictionary of known size allocates once.
    void reserve(std::size_t count);

    // Entries in insertion order.
    const std::vector<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    std::vector<std::string> keys() const;

    // Same keys with equal values, in any order.
    friend bool operator==(const Dictionary& a, const Dictionary& b);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    static constexpr std::size_t indexFrom = 12;  // entries from which the hash index pays

    std::size_t position(std::string_view key) const;  // entries_.size() when absent
    void reindexFrom(std::size_t from);

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;  // empty while small
};

}  // namespace core
