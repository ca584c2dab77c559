#pragma once

#include "downloads/ListingEntry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The listing section of the downloads screen: what one folder holds, in the order the rows show it.
class FolderListing {
public:
    // The entries directly inside `folder` (never descending into sub-folders), links followed and dangling
    // ones left out, hidden names listed like any other. Unless `folder` is, as text, the downloads folder
    // stored by the screen, the parent entry takes part too. Sorted by name, case-insensitively; a folder
    // that cannot be read gives just the parent entry, when it has one.
    static std::vector<ListingEntry> list(const std::string& folder, const std::optional<std::string>& downloadsFolder);

    // Orders names ignoring the case of ASCII letters, byte by byte otherwise ("-notes.txt" < ".." <
    // ".hidden" < "Apple" < "b.mp4"); names equal in that order fall back to their bytes, so the order is
    // the same on every run.
    static bool namesInOrder(std::string_view a, std::string_view b);
};
