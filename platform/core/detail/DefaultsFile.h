#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace core::detail {

// The disk side of the user defaults: one file read whole, replaced whole, or moved out of the way.
class DefaultsFile {
public:
    enum class Read { Ok, Missing, Unusable };

    // Reads the file when it is a regular one (links followed) of at most `maxBytes`. Anything else
    // (a pipe, a device, a folder, a larger file, one that cannot be read) is Unusable, found without
    // waiting and without reading much past `maxBytes`.
    static Read read(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes);

    // Writes a temporary file in the same folder, flushes it to disk and renames it over the file, so
    // that a crash at any point leaves either the old file or the new one. The temporary file is locked
    // while it exists, which tells removeStaleTemporaries() that its writer still runs.
    static bool replace(const std::filesystem::path& file, const std::string& bytes);

    // Removes the temporary files of replace() that a writer killed midway left beside the file.
    static void removeStaleTemporaries(const std::filesystem::path& file);

    // Moves the file (or whatever stands in its place) to the first free name "NAME.unusable-N" beside
    // it, never replacing anything already there. False when it could not be moved.
    static bool setAside(const std::filesystem::path& file);
};

}  // namespace core::detail
