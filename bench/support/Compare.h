#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

// Times ours against its peer, best of `rounds` with the two taking turns, and prints the ratio against a
// limit of 2.
inline void compare(const char* what, const char* oursName, const char* peerName, int rounds,
                    const std::function<double()>& ours, const std::function<double()>& peer) {
    double bestOurs = 1e9, bestPeer = 1e9;
    for (int round = 0; round < rounds; ++round) {
        bestOurs = std::min(bestOurs, ours());
        bestPeer = std::min(bestPeer, peer());
    }
    const double ratio = bestOurs / bestPeer;
    std::printf("%-40s %s %8.1f ms   %s %8.1f ms   ratio %.2f   within 2x: %s\n", what, oursName, bestOurs * 1e3,
                peerName, bestPeer * 1e3, ratio, ratio <= 2.0 ? "yes" : "NO");
}

}  // namespace bench
