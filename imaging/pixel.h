// The pixel types and their arithmetic. Float pixels keep the 0..255 scale of 8-bit ones.
#pragma once

#include <bit>
#include <cstdint>

#include "imaging/scalar.h"

namespace qv {

/// A byte's position in a `Pixel8`.
enum class Channel { Alpha, Red, Green, Blue };

struct Pixel4f;

/// The host's pixel: in memory the bytes alpha, red, green, blue. Held as one word, because loops over words vectorise.
struct Pixel8 {
    std::uint32_t word;

    bool operator==(const Pixel8&) const = default;

    static constexpr std::uint32_t maskOf(Channel channel) { return 0xFFu << 8 * int(channel); }

    /// The low byte of each value.
    static constexpr Pixel8 fromInts(int alpha, int red, int green, int blue) {
        return {(alpha & 0xFFu) | (red & 0xFFu) << 8 | (green & 0xFFu) << 16 | (blue & 0xFFu) << 24};
    }
    static constexpr Pixel8 filled(int v) { return fromInts(v, v, v, v); }
    /// The low byte of each truncated channel.
    static Pixel8 fromPixel4f(const Pixel4f& p);
    /// Each channel truncated, then limited.
    static Pixel8 clamped(const Pixel4f& p, int lo = 0, int hi = 255);

    constexpr int operator[](Channel channel) const { return int(word >> 8 * int(channel) & 0xFF); }
    constexpr int alpha() const { return (*this)[Channel::Alpha]; }
    constexpr int red() const { return (*this)[Channel::Red]; }
    constexpr int green() const { return (*this)[Channel::Green]; }
    constexpr int blue() const { return (*this)[Channel::Blue]; }

    /// The bytes under `mask` from `other`, the rest from this pixel.
    constexpr Pixel8 merged(Pixel8 other, std::uint32_t mask) const { return {(word & ~mask) | (other.word & mask)}; }
    constexpr Pixel8 withAlpha(int value) const { return merged(filled(value), maskOf(Channel::Alpha)); }

    constexpr int colourSum() const { return red() + green() + blue(); }
    constexpr float greyMean() const { return float(colourSum()) * oneThird; }

    /// Wraps around; it does not saturate.
    constexpr Pixel8 operator+(Pixel8 p) const {
        return fromInts(alpha() + p.alpha(), red() + p.red(), green() + p.green(), blue() + p.blue());
    }

    /// Each channel truncated.
    Pixel8 scale(float factor) const;

    constexpr void fill(int v) { *this = filled(v); }
    constexpr void set(int red, int green, int blue, int alpha) { *this = fromInts(alpha, red, green, blue); }
    void setFloats(float red, float green, float blue, float alpha) {
        set(toInt(red), toInt(green), toInt(blue), toInt(alpha));
    }
    void setClamped(const Pixel4f& p, int lo, int hi) { *this = clamped(p, lo, hi); }

    /// Both leave alpha 0.
    constexpr void setRgbClampedInt(int red, int green, int blue, int lo, int hi) {
        set(clampInt(red, lo, hi), clampInt(green, lo, hi), clampInt(blue, lo, hi), 0);
    }
    void setRgbClamped(float red, float green, float blue, int lo, int hi) {
        setRgbClampedInt(toInt(red), toInt(green), toInt(blue), lo, hi);
    }
};

static_assert(sizeof(Pixel8) == 4 && std::endian::native == std::endian::little);

/// Alpha, red, green and blue; or alpha, Y, U and V.
struct Pixel4f {
    float a, r, g, b;

    static constexpr Pixel4f splat(int v) { return {float(v), float(v), float(v), float(v)}; }
    static constexpr Pixel4f fromPixel8(Pixel8 p) {
        return {float(p.alpha()), float(p.red()), float(p.green()), float(p.blue())};
    }

    bool operator==(const Pixel4f&) const = default;
    constexpr Pixel4f operator+(const Pixel4f& p) const { return {a + p.a, r + p.r, g + p.g, b + p.b}; }
    constexpr Pixel4f operator-(const Pixel4f& p) const { return {a - p.a, r - p.r, g - p.g, b - p.b}; }
    constexpr Pixel4f operator*(float f) const { return {a * f, r * f, g * f, b * f}; }
    constexpr Pixel4f operator/(float f) const { return {a / f, r / f, g / f, b / f}; }
    constexpr Pixel4f& operator+=(const Pixel4f& p) { return *this = *this + p; }
    static constexpr Pixel4f lerp(const Pixel4f& from, const Pixel4f& to, float t) { return from + (to - from) * t; }

    constexpr float colourSum() const { return r + g + b; }

    constexpr void set(float red, float green, float blue, float alpha) { *this = {alpha, red, green, blue}; }
    constexpr void setInts(int alpha, int red, int green, int blue) {
        *this = {float(alpha), float(red), float(green), float(blue)};
    }
};

/// Four integer accumulators, in whatever order their user stores them. Sums wrap around.
struct Pixel4i {
    std::int32_t c[4];

    bool operator==(const Pixel4i&) const = default;
    constexpr void fill(int v) { set(v, v, v, v); }
    constexpr void set(int c0, int c1, int c2, int c3) { *this = {{c0, c1, c2, c3}}; }
    void setFloats(float f0, float f1, float f2, float f3) { set(toInt(f0), toInt(f1), toInt(f2), toInt(f3)); }

    constexpr Pixel4i operator+(Pixel4i p) const {
        for (int i = 0; i < 4; ++i) p.c[i] = std::int32_t(std::uint32_t(c[i]) + std::uint32_t(p.c[i]));
        return p;
    }
    constexpr Pixel4i operator-(Pixel4i p) const {
        for (int i = 0; i < 4; ++i) p.c[i] = std::int32_t(std::uint32_t(c[i]) - std::uint32_t(p.c[i]));
        return p;
    }
    Pixel4i operator*(float f) const {
        return {{toInt(float(c[0]) * f), toInt(float(c[1]) * f), toInt(float(c[2]) * f), toInt(float(c[3]) * f)}};
    }
    static Pixel4i lerp(const Pixel4i& from, const Pixel4i& to, float t) { return from + (to - from) * t; }
};

inline Pixel8 Pixel8::fromPixel4f(const Pixel4f& p) { return fromInts(toInt(p.a), toInt(p.r), toInt(p.g), toInt(p.b)); }

inline Pixel8 Pixel8::scale(float factor) const { return fromPixel4f(Pixel4f::fromPixel8(*this) * factor); }

inline Pixel8 Pixel8::clamped(const Pixel4f& p, int lo, int hi) {
    const auto limit = [&](float v) { return std::min(std::max(toInt(v), lo), hi); };
    return fromInts(limit(p.a), limit(p.r), limit(p.g), limit(p.b));
}

inline void setClamped(Pixel8& out, const Pixel4f& p, int lo, int hi) { out.setClamped(p, lo, hi); }

/// `f` applied to each pair of channels, as ints.
template <class F>
constexpr Pixel8 perChannel(Pixel8 p, Pixel8 q, F f) {
    return Pixel8::fromInts(f(p.alpha(), q.alpha()), f(p.red(), q.red()), f(p.green(), q.green()),
                            f(p.blue(), q.blue()));
}

template <class F>
constexpr Pixel4f perChannel(const Pixel4f& p, const Pixel4f& q, F f) {
    return {float(f(p.a, q.a)), float(f(p.r, q.r)), float(f(p.g, q.g)), float(f(p.b, q.b))};
}

/// The truncated mean of each pair of bytes, for a pixel's word or a vector of them.
template <class Word>
constexpr Word meanOfBytes(Word a, Word b) {
    return (a & b) + ((a ^ b) >> 1 & 0x7F7F7F7F);
}

/// `p10` is the right neighbour of `p00`, `p01` the one below.
constexpr Pixel4f bilinear4f(const Pixel4f& p00, const Pixel4f& p10, const Pixel4f& p01, const Pixel4f& p11, float fx,
                             float fy) {
    return Pixel4f::lerp(Pixel4f::lerp(p00, p10, fx), Pixel4f::lerp(p01, p11, fx), fy);
}

inline Pixel8 multiplyToPixel8(const Pixel4f& p, const Pixel4f& q) {
    return Pixel8::clamped(perChannel(p, q, [](float x, float y) { return x * y * oneOver255; }));
}

/// Writes red, green and blue; alpha stays. The coefficients are floats, the arithmetic is not rounded to float.
inline void yuvToPixel8(Pixel8& out, double y, double u, double v, int lo = 0, int hi = 255) {
    const auto limit = [&](double c) { return std::min(std::max(toInt(c), lo), hi); };
    out = Pixel8::fromInts(out.alpha(), limit(1.0001f * y + 0.00014135384f * u + 1.1401706f * v),
                           limit(1.0001f * y - 0.3958304f * u - 0.5809656f * v),
                           limit(1.0001001f * y + 2.0292995f * u - 2.29211e-5f * v));
}

}  // namespace qv
