#pragma once
// The simulated market's random numbers: splitmix64, whose sequence depends only on the seed (not on the
// standard library), so the same seed gives the same market everywhere.
#include <cstdint>

namespace hostsim {

class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // bound > 0
    std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }
    // low <= high; both ends included
    int Between(int low, int high) {
        return low + static_cast<int>(Below(static_cast<std::uint64_t>(high - low) + 1));
    }
    // The seed of a stream of its own (one stock, one K-line kind), independent of what other streams drew.
    static std::uint64_t StreamSeed(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0) {
        SeededRandom mix(seed ^ (a * 0xD1B54A32D192ED03ULL) ^ (b * 0x8CB92BA72F3D8DD7ULL));
        return mix.Next();
    }

private:
    std::uint64_t m_state;
};

}  // namespace hostsim
