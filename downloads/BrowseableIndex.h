#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The sharing server's listing page of a folder: every file and folder below it at every depth, in the
// order the file system yields them, each a link by its relative path (a folder's ending in "/"), in the
// page's fixed frame with the style sheet resource "style.css" in its head.
class BrowseableIndex {
public:
    static std::string page(const std::filesystem::path& folder, std::string_view serverName);
    // One item's link: segments percent-encoded, then the link and the label HTML-escaped.
    static void appendItem(std::string& page, std::string_view relativePath, bool isFolder);
};
