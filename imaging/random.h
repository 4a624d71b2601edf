// The suite's pseudo-random numbers. Saved projects rely on every one of them.
#pragma once

#include <cstdint>
#include <type_traits>

namespace qv {

// A `State` is a `std::uint32_t`, or a vector of them with a sequence in each lane.

template <class State = std::uint32_t>
constexpr State nextRandomState(std::type_identity_t<State> state) {
    return state * 1103515245u + 12345u;
}

/// The next number, 0 to 32767, of the sequence whose state the caller keeps.
template <class State>
constexpr auto nextRandom15(State& state) {
    const State first = nextRandomState<State>(state);
    state = nextRandomState<State>(first);
    const State number = (state >> 16 & 0xFF) ^ (first >> 16 & 0xFF) << 7;
    return std::conditional_t<std::is_integral_v<State>, int, State>(number);
}

/// Takes a state past many numbers of `nextRandom15` at once: any run of its steps is one multiplication and one sum.
class RandomSkip {
public:
    constexpr RandomSkip() = default;
    constexpr explicit RandomSkip(std::uint32_t count) {
        std::uint32_t term = nextRandomState(nextRandomState(0));
        std::uint32_t factor = nextRandomState(nextRandomState(1)) - term;
        for (; count != 0; count /= 2, term += term * factor, factor *= factor) {
            if (count % 2 == 0) continue;
            factor_ *= factor;
            term_ = term_ * factor + term;
        }
    }

    template <class State>
    constexpr State operator()(State state) const {
        return state * factor_ + term_;
    }

private:
    std::uint32_t factor_ = 1;
    std::uint32_t term_ = 0;
};

/// The next number of the sequence, scaled to [0, 1].
constexpr float nextRandomUnit(std::uint32_t& state) { return float(nextRandom15(state)) * (1.0f / 32767); }

/// A number below 2^31 that depends on `n` alone.
constexpr std::uint32_t noiseHash(std::uint32_t n) {
    n ^= n << 13;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

}  // namespace qv
