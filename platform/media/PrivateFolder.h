#pragma once

#include <filesystem>
#include <memory>

namespace media {

// A fresh folder only this user can enter (mode 0700, a name no one can guess), removed with everything in
// it when the last owner lets it go.
class PrivateFolder {
public:
    // Null when no folder can be made in the system's temporary folder.
    static std::shared_ptr<PrivateFolder> make(const char* prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    struct Private;
    PrivateFolder(std::filesystem::path path, Private);

private:
    std::filesystem::path path_;
};

}  // namespace media
