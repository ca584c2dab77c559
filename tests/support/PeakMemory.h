#pragma once

#include <cstddef>

// The most memory the process held at once since the start of a measure, as the kernel counts resident
// pages (/proc/self/status). Freed memory the allocator still keeps is handed back first, so what earlier
// work left behind cannot hide what the measured work takes.
class PeakMemory {
public:
    PeakMemory();  // starts the measure
    // Bytes above what was resident at the start.
    std::size_t growth() const;

private:
    std::size_t start_ = 0;
};
