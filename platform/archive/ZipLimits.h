#pragma once

#include <cstdint>

namespace archive {

// What one extraction may take from the disk, checked against the bytes really inflated and not only
// against what the archive declares: a small archive can claim little and inflate without end.
struct ZipLimits {
    std::uint64_t maxEntryBytes = 4ULL << 30;   // one file
    std::uint64_t maxTotalBytes = 16ULL << 30;  // the whole archive
    std::uint64_t maxEntries = 200'000;
};

}  // namespace archive
