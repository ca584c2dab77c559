/*
 * Works out the next folder by editing path components: from "/a/b", entering "c" gives "/a/b/c"
 * and leaving gives "/a". The caller has to store the result.
 */
#include "downloads/FolderNavigation.h"

#include "downloads/ListingEntry.h"
#include "platform/core/Url.h"

std::optional<std::string> FolderNavigation::goToDir(const std::string& saveTo, std::string_view name) {
    if (name == ListingEntry::kParent) return leaveDir(saveTo);
    return core::Url::appendingPathComponent(saveTo, name);
}

std::optional<std::string> FolderNavigation::leaveDir(const std::string& saveTo) {
    if (core::Url::lastPathComponent(saveTo) == kStopFolderName) return std::nullopt;
    return core::Url::deletingLastPathComponent(saveTo);
}
