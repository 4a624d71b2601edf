// The suite's pseudo-random numbers. Saved projects rely on every one of them.
#pragma once

#include <cstdint>

namespace qv {

constexpr std::uint32_t nextRandomState(std::uint32_t state) { return state * 1103515245u + 12345u; }

/// The next number, 0 to 32767, of the sequence whose state the caller keeps.
constexpr int nextRandom15(std::uint32_t& state) {
    const std::uint32_t first = nextRandomState(state);
    state = nextRandomState(first);
    return static_cast<int>((state >> 16 & 0xFF) ^ (first >> 16 & 0xFF) << 7);
}

/// A number below 2^31 that depends on `n` alone.
constexpr std::uint32_t noiseHash(std::uint32_t n) {
    n ^= n << 13;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

}  // namespace qv
