/*
 * Makes a uniquely named folder and deletes it, with its contents, on destruction.
 */
#include "tests/support/TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(std::string_view prefix, const fs::path& parent) {
    // mkdtemp writes its random characters over the six X's in place, so it needs this writable
    // string, which afterwards holds the real path.
    std::string pattern = ((parent.empty() ? fs::temp_directory_path() : parent) / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw fs::filesystem_error("cannot make a temporary folder", pattern, std::error_code(errno, std::generic_category()));
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;  // a folder the case removed itself is no failure
    fs::remove_all(path_, ec);
}
