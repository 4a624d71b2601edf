// The suite's pseudo-random sequence. Saved projects rely on every value of it.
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

}  // namespace qv
