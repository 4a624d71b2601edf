#include "plugins/stylise/sparkle/fft.h"

#include <cmath>

#include "plugins/stylise/sparkle/fft_modules.h"

namespace qv::sparkle {
namespace {

/// The sequences of one call.
struct Batch {
    int n, count;
    std::ptrdiff_t stride, distance;
    Complex* data;
};

/// How a pass deals a sequence into groups of Q values. A group starts at every Q-th value, and wraps round.
template <int Q>
struct GroupLayout {
    std::array<std::ptrdiff_t, Q> offsets;  ///< of the members, from the first
    std::array<int, Q> memberFor;           ///< each of the module's results

    /// Member t is at the one distance that is t modulo Q and 0 modulo n / Q. Seen from there, the module's root is
    /// raised to a power, which merely permutes its results: so one module serves every length and both signs.
    GroupLayout(FftSign sign, int n, std::ptrdiff_t stride) {
        const int groups = n / Q;
        int inverse = 1;
        while (inverse * groups % Q != 1) ++inverse;
        const int rotation = sign == FftSign::Forward ? inverse : Q - inverse;
        for (int t = 0; t < Q; ++t) {
            offsets[t] = t * inverse % Q * groups * stride;
            memberFor[rotation * t % Q] = t;
        }
    }
};

/// GCC moves a whole struct in 16-byte pieces, which stalls the wide load that follows.
void copyByParts(const Complex& from, Complex& to) {
    to.re = from.re;
    to.im = from.im;
}

template <int Q>
void transformGroups(const GroupLayout<Q>& layout, std::ptrdiff_t groupStride, std::ptrdiff_t period, Complex* values) {
    for (std::ptrdiff_t first = 0; first < period; first += groupStride) {
        std::array<Complex*, Q> members;
        Values<Q> x;
        unrolled<Q>([&](auto t) {
            const std::ptrdiff_t index = first + layout.offsets[t];
            members[t] = values + (index < period ? index : index - period);
            copyByParts(*members[t], x[t]);
        });
        const Values<Q> y = dft<Q>(x);
        unrolled<Q>([&](auto k) { copyByParts(y[k], *members[layout.memberFor[k]]); });
    }
}

template <int Q>
void runPass(FftSign sign, const Batch& batch) {
    const GroupLayout<Q> layout(sign, batch.n, batch.stride);
    simd::dispatch([&] {
        for (int c = 0; c < batch.count; ++c)
            transformGroups(layout, Q * batch.stride, batch.n * batch.stride, batch.data + c * batch.distance);
    });
}

/// Each radix takes what it can of the length. The higher powers of a prime come first, so the factors share none.
template <int... Radices>
void runPasses(FftSign sign, const Batch& batch) {
    int rest = batch.n;
    ((rest % Radices == 0 ? (rest /= Radices, runPass<Radices>(sign, batch)) : void()), ...);
}

/// The transform of n real values taken as n / 2 complex ones holds the spectra of the even and of the odd values,
/// tangled. This step leads from there to the spectrum of them all and, as `Inverse`, back.
///
/// The turns come from a recurrence in float, which saved projects rely on: a step of e^(i theta) as 1 + wpr + i wpi,
/// with wpr = -2 sin^2(theta / 2) to keep the small part apart from the 1.
void untangle(FftSign sign, int n, Complex* data) {
    const float theta = 6.2831855f / float(n);
    const double halfSine = std::sin(double(theta) * 0.5);
    const float wpr = float(-2 * halfSine * halfSine);
    const float wpi = float(std::sin(double(theta)));
    simd::dispatch([&] {
        // Forward, the even and odd parts are halved; so is w, which leaves the products as they were.
        const float scale = sign == FftSign::Forward ? 0.5f : 1;
        float cos = 1 + wpr, sin = wpi;
        for (int k = 1; k <= n / 4; ++k) {
            const float wRe = float(int(sign)) * cos * scale, wIm = sin * scale;
            Complex& a = data[k];
            Complex& b = data[n / 2 - k];
            const Complex even = Complex{a.re + b.re, a.im - b.im} * scale;
            const Complex odd{a.re - b.re, a.im + b.im};
            const Complex t = odd * wIm - timesI(odd) * wRe;
            a = even + t;
            b = {even.re - t.re, t.im - even.im};
            sin = std::exchange(cos, cos + (cos * wpr - sin * wpi)) * wpi + sin * (wpr + 1);
        }
    });
}

}  // namespace

void complexFftStrided(FftSign sign, int n, int count, std::ptrdiff_t stride, std::ptrdiff_t distance, Complex* data) {
    runPasses<16, 13, 11, 9, 8, 7, 5, 4, 3, 2>(sign, {n, count, stride, distance, data});
}

void realFftForward(int n, Complex* data) {
    complexFft(FftSign::Forward, n / 2, data);
    data[n / 2] = {data[0].re - data[0].im, Complex::Lanes{}};
    data[0] = {data[0].re + data[0].im, Complex::Lanes{}};
    untangle(FftSign::Forward, n, data);
}

void realFftInverse(int n, Complex* data) {
    data[0] = {data[0].re + data[n / 2].re, data[0].re - data[n / 2].re};
    untangle(FftSign::Inverse, n, data);
    complexFft(FftSign::Inverse, n / 2, data);
}

}  // namespace qv::sparkle
