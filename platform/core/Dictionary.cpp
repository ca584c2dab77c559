/*
 * Keeps the entries in a vector, which gives their order, and beside it a hash map from key to
 * position once there are indexFrom of them. Lookups go through position(), which scans while the
 * map is empty and trusts it otherwise, so a map that is not empty must name every entry
 * correctly. Each change to the entries therefore updates the map too.
 */
#include "platform/core/Dictionary.h"

namespace core {

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    entries_.reserve(entries.size());
    for (const Entry& e : entries) set(e.first, e.second);
}

std::size_t Dictionary::position(std::string_view key) const {
    if (index_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return i;
        return entries_.size();
    }
    auto it = index_.find(key);
    return it == index_.end() ? entries_.size() : it->second;
}

const Value* Dictionary::find(std::string_view key) const {
    std::size_t i = position(key);
    return i < entries_.size() ? &entries_[i].second : nullptr;
}

Value* Dictionary::find(std::string_view key) {
    std::size_t i = position(key);
    return i < entries_.size() ? &entries_[i].second : nullptr;
}

const Value& Dictionary::operator[](std::string_view key) const {
    const Value* v = find(key);
    return v ? *v : Value::null();
}

void Dictionary::set(std::string key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    // The twelfth entry puts all twelve into the map; later ones are added singly.
    if (!index_.empty())
        index_.emplace(entries_.back().first, entries_.size() - 1);
    else if (entries_.size() == indexFrom)
        reindexFrom(0);
}

bool Dictionary::erase(std::string_view key) {
    std::size_t at = position(key);
    if (at == entries_.size()) return false;
    // Erased through an iterator because unordered_map::erase takes no string_view before C++23.
    if (!index_.empty()) index_.erase(index_.find(key));
    entries_.erase(entries_.begin() + std::ptrdiff_t(at));
    // Later entries have moved down by one: erasing position 3 of 20 rewrites positions 3 to 18.
    if (!index_.empty()) reindexFrom(at);
    return true;
}

void Dictionary::clear() {
    entries_.clear();
    index_.clear();
}

void Dictionary::reserve(std::size_t count) {
    entries_.reserve(count);
    if (count >= indexFrom) index_.reserve(count);
}

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> result;
    result.reserve(entries_.size());
    for (const Entry& e : entries_) result.push_back(e.first);
    return result;
}

// Entries from `from` on get their current positions in the index (added when missing).
void Dictionary::reindexFrom(std::size_t from) {
    for (std::size_t i = from; i < entries_.size(); ++i) index_.insert_or_assign(entries_[i].first, i);
}

bool operator==(const Dictionary& a, const Dictionary& b) {
    // With equal sizes and unique keys, checking one direction is enough.
    if (a.size() != b.size()) return false;
    for (const Dictionary::Entry& e : a.entries_) {
        const Value* other = b.find(e.first);
        if (!other || !(*other == e.second)) return false;
    }
    return true;
}

}  // namespace core
