#pragma once

#include <cstddef>

// The most memory the process held at once since the start of a measure, as the kernel counts resident
// pages (/proc/self/status). Freed memory the allocator still keeps is handed back first, so what earlier
// work left behind cannot hide what the measured work takes; for that, threads made from the first
// measure on allocate from the main heap (a heap of a thread's own keeps what it freed out of reach).
class PeakMemory {
public:
    PeakMemory();  // starts the measure
    // Bytes above what was resident at the start.
    std::size_t growth() const;

    // What growth() may reach for work that takes at most `bytes` in a normal build: four times that
    // under the address sanitizer, whose allocator pads every block and keeps freed ones for a while.
    static constexpr std::size_t bound(std::size_t bytes) {
#ifdef __SANITIZE_ADDRESS__
        return 4 * bytes;
#else
        return bytes;
#endif
    }

private:
    std::size_t start_ = 0;
};
