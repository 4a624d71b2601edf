// A prime factor FFT: in place, in natural order, and with no twiddle factors between its passes.
//
// Every value holds eight lanes, so each call makes eight independent transforms, of as many rows or columns of a
// picture. Lengths are those of fft_length.h. Nothing is scaled: there and back multiplies by the length.
#pragma once

#include <cstddef>

#include "imaging/simd.h"

namespace qv::sparkle {

/// The same on every machine; without AVX2, a value takes two registers.
inline constexpr int fftLanes = 8;

struct alignas(64) Complex {
    using Lanes = simd::Floats<fftLanes>;

    Lanes re, im;
};

inline Complex operator+(const Complex& a, const Complex& b) { return {a.re + b.re, a.im + b.im}; }
inline Complex operator-(const Complex& a, const Complex& b) { return {a.re - b.re, a.im - b.im}; }
inline Complex operator*(const Complex& a, float f) { return {a.re * f, a.im * f}; }
inline Complex operator*(const Complex& a, const Complex& b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

/// The sign in X[k] = sum of x[j] e^(sign 2 pi i j k / n).
enum class FftSign { Forward = 1, Inverse = -1 };

/// `count` times, on sequences that start `distance` apart and have their `n` values `stride` apart.
void complexFftStrided(FftSign sign, int n, int count, std::ptrdiff_t stride, std::ptrdiff_t distance, Complex* data);

inline void complexFft(FftSign sign, int n, Complex* data) { complexFftStrided(sign, n, 1, 1, 0, data); }

/// Turns `n` real values, stored as n / 2 pairs, into the n / 2 + 1 values of their spectrum that say it all.
void realFftForward(int n, Complex* data);
/// The way back. The imaginary parts of the first and the last value are ignored.
void realFftInverse(int n, Complex* data);

}  // namespace qv::sparkle
