#pragma once

#include <filesystem>
#include <string_view>

// A new, empty folder of its own, removed with everything in it when the object goes, so that cases running
// side by side never share a path.
class TemporaryFolder {
public:
    // In `parent`, by default the system's temporary folder ($TMPDIR); the name begins with `prefix`. Throws
    // std::filesystem::filesystem_error when none can be made.
    explicit TemporaryFolder(std::string_view prefix = "tovix", const std::filesystem::path& parent = {});
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};
