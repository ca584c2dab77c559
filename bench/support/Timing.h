#pragma once

#include <chrono>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The seconds `work()` takes.
template <typename Work>
double secondsOf(Work&& work) {
    const auto start = Clock::now();
    work();
    return secondsSince(start);
}

// The seconds one `work(i)` takes, on average over i = 0 .. count-1.
template <typename Work>
double secondsEach(long count, Work&& work) {
    const auto start = Clock::now();
    for (long i = 0; i < count; ++i) work(i);
    return secondsSince(start) / double(count);
}

}  // namespace bench
