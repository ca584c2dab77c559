#pragma once

#include <cstdint>
#include <string_view>

namespace catalogue_server {

// SplitMix64: the same numbers on every machine and library, unlike the standard distributions,
// so the generated catalogue never changes under a fixed seed.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        return mix(z);
    }
    // 0 to bound - 1 (bound > 0); the slight bias of the modulo does not matter here.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    std::uint64_t between(std::uint64_t low, std::uint64_t high) { return low + below(high - low + 1); }

    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A stable hash of a text (FNV-1a, then mixed), for values derived from a video's key.
    static std::uint64_t hash(std::string_view text) {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
        return mix(h);
    }

private:
    std::uint64_t state_;
};

}  // namespace catalogue_server
