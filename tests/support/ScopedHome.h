#pragma once

#include "tests/support/TemporaryFolder.h"

#include <filesystem>

// A fresh, empty home (core::Sandbox) in a temporary folder, with the standard user defaults reading from it,
// for the object's lifetime. Homes nest: when one goes, its folder is removed and the home it replaced is the
// home again, with the user defaults read anew from there.
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TemporaryFolder folder_;
    ScopedHome* outer_;
};
