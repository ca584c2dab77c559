#pragma once

#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

// A fresh home for the process while it lives, so that a benchmark showing screens (their favourites, their
// user defaults) neither reads nor writes the user's own.
class TemporaryHome {
public:
    TemporaryHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovix-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("a temporary home");
            std::exit(1);
        }
        path_ = pattern;
        core::Sandbox::setHome(path_);
        core::UserDefaults::reloadStandard();
    }
    ~TemporaryHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

private:
    std::filesystem::path path_;
};

}  // namespace bench
