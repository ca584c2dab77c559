#pragma once

#include "platform/media/Forward.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace media {

// An EPUB book unpacked into a private folder: its package file found through META-INF/container.xml,
// its chapters in the spine's order. The folder goes with the last copy of the book.
class EpubBook {
public:
    // What unpacking one book may take.
    static constexpr std::uint64_t kMaxBookBytes = 512ULL << 20;
    static constexpr std::uint64_t kMaxEntries = 20'000;
    // The container and package files are read whole, up to this size.
    static constexpr std::uintmax_t kMaxPackageBytes = 4 << 20;

    // No value when the file is no zip archive, cannot be unpacked whole, or names no package with at
    // least one chapter in the book.
    static std::optional<EpubBook> open(const std::filesystem::path& path);

    // Absolute paths inside the book's folder, each a regular file.
    const std::vector<std::filesystem::path>& chapters() const { return chapters_; }
    const std::filesystem::path& folder() const;

private:
    std::shared_ptr<PrivateFolder> folder_;
    std::vector<std::filesystem::path> chapters_;
};

}  // namespace media
