#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

// An entry's name as the components of a path inside the destination folder. Names that could reach out
// of it are refused: absolute names, ".." components, backslashes (a separator elsewhere), drive letters,
// NUL bytes. Empty and "." components are dropped.
class ZipEntryName {
public:
    static std::optional<ZipEntryName> parse(std::string_view name);

    const std::vector<std::string>& components() const { return components_; }
    // A name ending in "/" names a folder.
    bool isFolder() const { return folder_; }

private:
    std::vector<std::string> components_;
    bool folder_ = false;
};

}  // namespace archive
