/*
 * Gathers a folder's entries, with the parent entry where it belongs, and sorts them all together
 * by namesInOrder(). The parent entry has no fixed place: a name such as "-notes.txt" comes before
 * it.
 */
#include "downloads/FolderListing.h"

#include "platform/core/FileManager.h"

#include <algorithm>

namespace {

unsigned char folded(char c) {
    // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

bool FolderListing::namesInOrder(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = folded(a[i]), y = folded(b[i]);
        if (x != y) return x < y;
    }
    // When one name begins the other, the shorter comes first: "clip" before "clip.mp4".
    if (a.size() != b.size()) return a.size() < b.size();
    // Only names differing in case get here: "Apple" before "apple".
    return a < b;
}

std::vector<ListingEntry> FolderListing::list(const std::string& folder, const std::optional<std::string>& downloadsFolder) {
    std::vector<ListingEntry> entries;
    if (!downloadsFolder || folder != *downloadsFolder) entries.push_back({ListingEntry::kParent, true, std::nullopt});
    if (auto found = core::FileManager::entriesOfDirectory(folder)) {
        entries.reserve(entries.size() + found->size());
        for (auto& item : *found) {
            if (item.isDirectory)
                entries.push_back({std::move(item.name), true, std::nullopt});
            else
                entries.push_back({std::move(item.name), false, item.size});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const ListingEntry& a, const ListingEntry& b) { return namesInOrder(a.file, b.file); });
    return entries;
}
