#include "downloads/FolderListing.h"

#include "platform/core/FileManager.h"

#include <algorithm>

namespace {

unsigned char folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

bool FolderListing::namesInOrder(std::string_view a, std::string_view b) {
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                             [](char x, char y) { return folded(x) == folded(y); });
    if (left != a.end() && right != b.end()) return folded(*left) < folded(*right);
    if (left != a.end() || right != b.end()) return a.size() < b.size();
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
