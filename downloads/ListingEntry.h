#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One row of the downloads screen's listing section.
struct ListingEntry {
    // The parent entry's name.
    static constexpr const char* kParent = "..";

    // A single path component relative to the current folder, or ".." for the parent entry.
    std::string file;
    // True for folders and for the parent entry.
    bool isDir = false;
    // The file's size in bytes as the file system reports it; files only.
    std::optional<std::uint64_t> size;

    bool isParent() const { return file == kParent; }
    friend bool operator==(const ListingEntry&, const ListingEntry&) = default;
};
