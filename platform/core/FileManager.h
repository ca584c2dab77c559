#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// File-system helpers in the manner the program expects of its platform. Every function reports
// failure by its result and never throws.
class FileManager {
public:
    using Path = std::filesystem::path;
    enum class Links { Follow, DontFollow };

    // Whether an item exists / is a folder; with Links::Follow a symbolic link counts as what it points
    // at, so a dangling link does not exist.
    static bool fileExists(const Path& path, Links links = Links::Follow);
    static bool isDirectory(const Path& path, Links links = Links::Follow);

    // Moves (renames) an item, never replacing one: fails when anything, even a dangling link, is at
    // `to`. Works across file systems by copying and then removing the source.
    static bool moveItem(const Path& from, const Path& to);

    // Removes an item and, for a folder, everything inside it. A symbolic link is removed itself and
    // never followed. False when nothing was there or something could not be removed.
    static bool removeItem(const Path& path);

    // Creates a folder and any missing intermediate folders; true when the folder exists afterwards.
    static bool createDirectory(const Path& path);

    // The names directly inside a folder, sorted by byte value. Entries that do not exist when links
    // are followed (dangling links) are left out. No value when the folder cannot be read.
    static std::optional<std::vector<std::string>> contentsOfDirectory(const Path& folder);

    // One item directly inside a folder, as it is when links are followed.
    struct DirectoryEntry {
        std::string name;
        bool isDirectory = false;
        std::uint64_t size = 0;
    };
    // The items directly inside a folder with their kind and size, read with one status call each, in the
    // folder's own order (unsorted). Dangling links are left out. No value when the folder cannot be read.
    static std::optional<std::vector<DirectoryEntry>> entriesOfDirectory(const Path& folder);

    // Every item below a folder as a path relative to it ("a", "a/b.txt"), depth first: each folder
    // comes before its content, siblings sorted by byte value. Symbolic links are listed, never
    // descended into. A sub-folder that cannot be read is listed without content. No value when the
    // folder itself cannot be read.
    static std::optional<std::vector<std::string>> subpaths(const Path& folder);

    // Size in bytes as the file system reports it (links followed).
    static std::optional<std::uint64_t> fileSize(const Path& path);

    // Extended attributes (links followed). A name without a Linux namespace ("com.apple.MobileBackup")
    // goes into the user namespace ("user.com.apple.MobileBackup"). False / no value on any failure,
    // including a file system that does not take user attributes.
    static bool setExtendedAttribute(const Path& path, std::string_view name, const std::vector<std::uint8_t>& value);
    static std::optional<std::vector<std::uint8_t>> extendedAttribute(const Path& path, std::string_view name);
};

}  // namespace core
