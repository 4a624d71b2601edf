// The short forward transforms that the passes of the FFT are made of. The compiler writes each of them out, with its
// constants in place, from two rules: one for odd primes and one for products.
#pragma once

#include <array>
#include <numbers>
#include <utility>

#include "plugins/stylise/sparkle/fft.h"

namespace qv::sparkle {

/// `work(i)` for each i below `Count`, with i a constant.
template <int Count, class Work>
void unrolled(Work work) {
    [&]<int... I>(std::integer_sequence<int, I...>) { (work(std::integral_constant<int, I>{}), ...); }
    (std::make_integer_sequence<int, Count>{});
}

struct UnitRoot {
    float cos, sin;
};

/// e^(2 pi i step / steps) by its power series, as the library's sine is not there at compile time.
constexpr UnitRoot unitRoot(int step, int steps) {
    const double angle = 2 * std::numbers::pi * (step % steps) / steps;
    double byPowerOfI[4] = {};
    double term = 1;
    for (int n = 0; n < 48; term *= angle / ++n) byPowerOfI[n % 4] += term;
    return {float(byPowerOfI[0] - byPowerOfI[2]), float(byPowerOfI[1] - byPowerOfI[3])};
}

inline Complex timesI(const Complex& z) { return {-z.im, z.re}; }

/// `z` turned by `Step / Steps` of a circle.
template <int Step, int Steps>
Complex turned(const Complex& z) {
    constexpr UnitRoot root = unitRoot(Step, Steps);
    if constexpr (Step == 0)
        return z;
    else if constexpr (4 * Step == Steps)
        return timesI(z);
    else
        return z * root.cos + timesI(z) * root.sin;
}

template <int Q>
using Values = std::array<Complex, std::size_t(Q)>;

/// Values u and Q - u meet the same cosines and opposite sines, and so do results k and Q - k: that leaves a quarter
/// of the multiplications.
template <int Q>
Values<Q> oddPrimeDft(const Values<Q>& x) {
    constexpr int half = Q / 2;
    Values<half> sums, differences;
    Values<Q> y;
    y[0] = x[0];
    unrolled<half>([&](auto u) {
        sums[u] = x[u + 1] + x[Q - 1 - u];
        differences[u] = x[u + 1] - x[Q - 1 - u];
        y[0] = y[0] + sums[u];
    });
    unrolled<half>([&]<int K>(std::integral_constant<int, K>) {
        Complex even = x[0], odd{};
        unrolled<half>([&]<int U>(std::integral_constant<int, U>) {
            constexpr UnitRoot root = unitRoot((K + 1) * (U + 1), Q);
            even = even + sums[U] * root.cos;
            odd = U == 0 ? differences[U] * root.sin : odd + differences[U] * root.sin;
        });
        y[K + 1] = even + timesI(odd);
        y[Q - 1 - K] = even - timesI(odd);
    });
    return y;
}

template <int Q>
Values<Q> dft(const Values<Q>& x);

/// Cooley and Tukey's split: A transforms of every A-th value, a turn of each result, and B transforms across them.
template <int A, int B>
Values<A * B> productDft(const Values<A * B>& x) {
    std::array<Values<B>, A> parts;
    unrolled<A>([&](auto a) {
        unrolled<B>([&](auto b) { parts[a][b] = x[a + A * b]; });
        parts[a] = dft<B>(parts[a]);
    });
    Values<A * B> y;
    unrolled<B>([&]<int K>(std::integral_constant<int, K>) {
        Values<A> across;
        unrolled<A>([&]<int J>(std::integral_constant<int, J>) { across[J] = turned<J * K, A * B>(parts[J][K]); });
        across = dft<A>(across);
        unrolled<A>([&](auto a) { y[K + B * a] = across[a]; });
    });
    return y;
}

/// y[k] = sum of x[u] e^(2 pi i u k / Q), for a radix Q.
template <int Q>
Values<Q> dft(const Values<Q>& x) {
    if constexpr (Q == 2)
        return {x[0] + x[1], x[0] - x[1]};
    else if constexpr (Q % 2 == 0)
        return productDft<2, Q / 2>(x);
    else if constexpr (Q == 9)
        return productDft<3, 3>(x);
    else
        return oddPrimeDft<Q>(x);
}

}  // namespace qv::sparkle
