#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// SplitMix64 whose state starts one step ahead of the seed. Same seed, same sequence, everywhere.
struct SeededRandom {
    static constexpr std::uint64_t G = 0x9E3779B97F4A7C15ULL;

    std::uint64_t state;

    explicit constexpr SeededRandom(std::uint64_t seed) : state(seed + G) {}

    constexpr std::uint64_t next()
    {
        state += G;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A double in [0, 1) with 53 significant bits.
    constexpr double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    double uniform(double lo, double hi)
    {
        const double span = hi - lo;
        return lo + span * unit();
    }

    template <typename T>
    const T &pick(const std::vector<T> &items)
    {
        const std::size_t n = items.size();
        const double u = unit();
        const auto index = static_cast<std::size_t>(std::trunc(static_cast<double>(n) * u)) % n;
        return items[index];
    }
};
