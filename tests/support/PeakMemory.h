#pragma once

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

// How far the process's resident memory rose while a test's step ran, read from the kernel: the start resets
// the peak (VmHWM) to what is resident now, so that each row of a table is measured on its own. Free memory
// goes back to the system first, so that what a step takes again shows as well; for that, threads made from
// the first measure on allocate from the main heap (a heap of a thread's own keeps what it freed out of
// malloc_trim's reach, and a step on a new thread would reuse it unseen).
class PeakMemory {
public:
    PeakMemory() {
        mallopt(M_ARENA_MAX, 1);
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = kilobytes("VmRSS:");
    }

    // What a step that takes `bytes` may show as growth. The address sanitizer keeps freed memory resident in
    // its quarantine (256 MiB by default) before reusing it, and shadows what is used with an eighth as much.
    static std::size_t allowing(std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
        return bytes + bytes / 8 + (256u << 20);
#else
        return bytes;
#endif
    }

    // Bytes above the resident memory at the start, at the highest point since.
    std::size_t growth() const {
        const std::size_t peak = kilobytes("VmHWM:");
        return peak > start_ ? (peak - start_) * 1024 : 0;
    }

    static std::size_t kilobytes(const std::string& field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.compare(0, field.size(), field) == 0) return std::stoul(line.substr(field.size()));
        return 0;
    }

private:
    std::size_t start_ = 0;
};
