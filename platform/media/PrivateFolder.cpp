/*
 * Makes a uniquely named temporary folder and ties its life to a shared owner, whose destructor
 * deletes the tree.
 */
#include "platform/media/PrivateFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace media {

// Defined only here, so other code cannot build one and has to go through make().
struct PrivateFolder::Private {};

PrivateFolder::PrivateFolder(std::filesystem::path path, Private) : path_(std::move(path)) {}

PrivateFolder::~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::shared_ptr<PrivateFolder> PrivateFolder::make(const char* prefix) {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) return nullptr;
    // mkdtemp overwrites the six X's in place, so pattern then holds the real path.
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return nullptr;
    return std::make_shared<PrivateFolder>(std::filesystem::path(pattern), Private{});
}

}  // namespace media
