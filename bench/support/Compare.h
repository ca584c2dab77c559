#pragma once

// The one printer of the benchmarks' verdicts. Each comparison prints its figures on a line of its own, then
//   bench: NAME RATIO limit LIMIT met|MISSED
// where RATIO is ours over the peer (or over a fixed budget such as a frame), each side the median of its
// rounds. A benchmark's main returns bench::exitStatus(): 1 when any comparison missed its limit.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

// What one side measured, a sample per round, in seconds (of a round, or of one operation).
struct Samples {
    std::string label;
    std::vector<double> seconds;
};

// A fixed figure to stay under, such as the time of one frame.
struct Budget {
    std::string label;
    double seconds;
};

// One side of a comparison: a round of its work, answering the seconds it took.
struct Side {
    std::string label;
    std::function<double()> round;
};

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// "712 ms", "46.5 ns": three digits in a unit that suits.
inline std::string duration(double seconds) {
    const auto [scale, unit] = seconds < 1e-6 ? std::pair{1e9, "ns"}
                               : seconds < 1e-3 ? std::pair{1e6, "us"}
                               : seconds < 1    ? std::pair{1e3, "ms"}
                                                : std::pair{1.0, "s"};
    char text[32];
    std::snprintf(text, sizeof text, "%.3g %s", seconds * scale, unit);
    return text;
}

namespace detail {

inline bool& anyMissed() {
    static bool missed = false;
    return missed;
}

}  // namespace detail

// The verdict line for a ratio the caller has made; at most the limit is met.
inline bool verdict(std::string_view name, double ratio, double limit) {
    const bool met = ratio <= limit;
    if (!met) detail::anyMissed() = true;
    std::printf("bench: %.*s %.3f limit %g %s\n", int(name.size()), name.data(), ratio, limit, met ? "met" : "MISSED");
    std::fflush(stdout);
    return met;
}

inline bool report(std::string_view name, double limit, const Samples& ours, const Samples& peer) {
    const double a = median(ours.seconds), b = median(peer.seconds);
    std::printf("%.*s: %s %s, %s %s (medians of %zu rounds in turns)\n", int(name.size()), name.data(),
                ours.label.c_str(), duration(a).c_str(), peer.label.c_str(), duration(b).c_str(),
                ours.seconds.size());
    return verdict(name, a / b, limit);
}

inline bool report(std::string_view name, double limit, const Samples& ours, const Budget& budget) {
    const double a = median(ours.seconds);
    std::printf("%.*s: %s %s against %s of %s (median of %zu rounds)\n", int(name.size()), name.data(),
                ours.label.c_str(), duration(a).c_str(), budget.label.c_str(),
                duration(budget.seconds).c_str(), ours.seconds.size());
    return verdict(name, a / budget.seconds, limit);
}

// Ours and the peer take turns for `rounds` rounds, each going first in every other round, so that neither
// always finds the machine in the state the other left; an odd count makes each median one of the rounds.
inline bool compare(std::string_view name, double limit, int rounds, const Side& ours, const Side& peer) {
    Samples a{ours.label, {}}, b{peer.label, {}};
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            a.seconds.push_back(ours.round());
            b.seconds.push_back(peer.round());
        } else {
            b.seconds.push_back(peer.round());
            a.seconds.push_back(ours.round());
        }
    }
    return report(name, limit, a, b);
}

inline bool compare(std::string_view name, double limit, int rounds, const Side& ours, const Budget& budget) {
    Samples a{ours.label, {}};
    for (int round = 0; round < rounds; ++round) a.seconds.push_back(ours.round());
    return report(name, limit, a, budget);
}

inline int exitStatus() { return detail::anyMissed() ? 1 : 0; }

}  // namespace bench
