#pragma once

#include <optional>
#include <string>
#include <string_view>

// Moving between folders of the downloads folder: the current folder after entering a name or leaving.
class FolderNavigation {
public:
    // A folder never left upwards: the system-application downloads folder's own name, and so any folder
    // of that name.
    static constexpr const char* kStopFolderName = "Tovix";

    // ".." leaves the folder; any other name is appended as a path component.
    static std::optional<std::string> goToDir(const std::string& saveTo, std::string_view name);
    // The folder above `saveTo`, or none (nothing happens) when its last path component is exactly
    // "Tovix".
    static std::optional<std::string> leaveDir(const std::string& saveTo);
};
