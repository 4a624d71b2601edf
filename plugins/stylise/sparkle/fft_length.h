// The lengths that the prime factor FFT can take, and the choice of a quick one.
#pragma once

namespace qv::sparkle {

/// 16 x 9 x 5 x 7 x 11 x 13. The lengths are its 240 divisors.
inline constexpr int longestFft = 720720;

/// The cheapest length from `need` to `limit`, or failing that the first from `need` on; `longestFft` when none is.
int chooseFftLength(int need, int limit);

/// An even length of at least `need`, as a transform of real values takes. `need` is at most `longestFft`.
int chooseEvenFftLength(int need);

}  // namespace qv::sparkle
