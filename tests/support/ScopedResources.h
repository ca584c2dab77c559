#pragma once

#include "tests/support/TemporaryFolder.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// The resources (core::Sandbox) in a temporary folder for the object's lifetime, empty or a copy of the
// resources in use; the earlier ones come back afterwards. Named images are forgotten on the way in and out,
// so that none is taken from the other folder.
class ScopedResources {
public:
    enum class Contents { Empty, CopyOfCurrent };

    explicit ScopedResources(Contents contents = Contents::Empty);
    ~ScopedResources();
    ScopedResources(const ScopedResources&) = delete;
    ScopedResources& operator=(const ScopedResources&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // Writes a resource file of that name.
    void add(const std::string& name, std::span<const std::uint8_t> bytes) const;

private:
    TemporaryFolder temporary_;
    std::filesystem::path previous_, folder_;
};
