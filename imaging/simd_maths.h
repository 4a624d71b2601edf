// Elementary functions on vectors of floats, good to a unit or two in the last place.
//
// They are plain arithmetic, so unlike those of the maths library they give the same result on every machine.
#pragma once

#include <numbers>

#include "imaging/simd.h"

namespace qv::simd {

/// c0 + c1 x + c2 x^2 and so on.
template <class V, class... Rest>
V polynomial(V x, float c0, Rest... rest) {
    if constexpr (sizeof...(rest) == 0)
        return splat<V>(c0);
    else
        return c0 + x * polynomial(x, rest...);
}

namespace detail {

// ln 2 in two parts. The first is so short that its product with an exponent is exact.
inline constexpr float ln2High = 0.693359375f;
inline constexpr float ln2Low = -2.12194440e-4f;

inline constexpr int mantissaBits = 23;

}  // namespace detail

/// The natural logarithm of positive, finite, normal numbers.
template <class V>
V log(V x) {
    using I = Ints<laneCount<V>>;
    // x = m 2^e, with m between the root of 1/2 and that of 2.
    constexpr std::int32_t bitsOfRootHalf = 0x3F3504F3;
    const I exponent = (reinterpret_cast<I>(x) - bitsOfRootHalf) >> detail::mantissaBits;
    const V m = reinterpret_cast<V>(reinterpret_cast<I>(x) - (exponent << detail::mantissaBits));
    const V e = convert<float>(exponent);
    // ln m = 2 artanh s, and |s| < 0.172.
    const V s = (m - 1) / (m + 1), s2 = s * s;
    const V tail = s * s2 * polynomial(s2, 2.0f / 3, 2.0f / 5, 2.0f / 7, 2.0f / 9);
    return e * detail::ln2High + (2 * s + (tail + e * detail::ln2Low));
}

/// For x up to 88. Results stop falling at about 1e-38.
template <class V>
V exp(V x) {
    x = max(x, splat<V>(-87));
    // x = n ln 2 + r, and |r| < 0.35.
    const auto n = floorToInt(x * std::numbers::log2e_v<float> + 0.5f);
    const V r = x - convert<float>(n) * detail::ln2High - convert<float>(n) * detail::ln2Low;
    const V tail = r * r * polynomial(r, 1.0f / 2, 1.0f / 6, 1.0f / 24, 1.0f / 120, 1.0f / 720, 1.0f / 5040);
    return (1 + (r + tail)) * reinterpret_cast<V>((n + 127) << detail::mantissaBits);
}

template <class V>
struct SineAndCosine {
    V sine, cosine;
};

/// Within 1e-7 for angles up to 10,000 radians either way.
template <class V>
SineAndCosine<V> sinCos(V angle) {
    // angle = n pi/2 + r. Pi/2 comes in three parts, of which two are so short that their products with n are exact.
    const auto quarters = floorToInt(angle * (2 * std::numbers::inv_pi_v<float>)+0.5f);
    const V n = convert<float>(quarters);
    const V r = angle - n * 1.5703125f - n * 4.837512969970703125e-4f - n * 7.54978995489188216e-8f, r2 = r * r;
    const V sine = r + r * r2 * polynomial(r2, -1.0f / 6, 1.0f / 120, -1.0f / 5040, 1.0f / 362880);
    const V cosine = 1 + r2 * polynomial(r2, -1.0f / 2, 1.0f / 24, -1.0f / 720, 1.0f / 40320, -1.0f / 3628800);
    const auto sineAfter = [&](auto turned) {
        const V value = (turned & 1) != 0 ? cosine : sine;
        return (turned & 2) != 0 ? -value : value;
    };
    return {sineAfter(quarters), sineAfter(quarters + 1)};
}

}  // namespace qv::simd
