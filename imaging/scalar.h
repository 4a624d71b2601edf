// Conversions and small functions on single numbers, each with a defined result for every input.
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

namespace qv {

inline constexpr float zeroScalar = 0;
inline constexpr float oneScalar = 1;
inline constexpr float unitScalar = 1;

inline constexpr float pi = std::numbers::pi_v<float>;
inline constexpr float oneThird = 1.0f / 3;
inline constexpr float oneOver255 = 1.0f / 255;

constexpr float fromPercent(float percent) { return percent * 0.01f; }
constexpr float toRadians(float degrees) { return degrees * (pi / 180); }
/// The same float pi, in double arithmetic.
constexpr double toPreciseRadians(float degrees) { return degrees * (double{pi} / 180); }
/// The form of the warps' rotations: the degrees times the float pi in float, and only the division by 180 in double.
/// Saved projects rely on that last place, which can move a position across a pixel's edge.
constexpr float toTurnRadians(float degrees) { return float(double(degrees * pi) * 0.005555555555555556); }

/// The one conversion from floating point: toward zero, and INT_MIN for what is not a number or does not fit.
template <std::floating_point F>
inline int toInt(F x) {
    return std::abs(x) < F(0x1p31) ? static_cast<int>(x) : std::numeric_limits<int>::min();
}

/// Limits a sampling coordinate to +-2^30, so that its floor and that floor's neighbours fit an int.
inline float limitCoordinate(float x) {
    constexpr float limit = 0x1p30f;
    return std::isnan(x) ? 0 : std::min(std::max(x, -limit), limit);
}

inline int floorToInt(float x) {
    const int t = toInt(x);
    return t - (float(t) > x && t != std::numeric_limits<int>::min());
}

inline int floorDoubleToInt(double x) { return toInt(std::floor(x)); }

inline int ceilToInt(float x) {
    const int t = toInt(x);
    return t + (float(t) < x && t != std::numeric_limits<int>::min());
}

constexpr int clampInt(int v, int lo, int hi) { return v < lo ? lo : std::min(v, hi); }

/// Tests the truncated value, so 255.7 is within [0, 255] and comes back as it is.
inline float clampFloat(float v, int lo, int hi) {
    const int t = toInt(v);
    return t < lo ? float(lo) : t <= hi ? v : float(hi);
}

/// Truncates, then limits to 0..255.
template <std::floating_point F>
inline int toLevel(F v) {
    return std::min(std::max(toInt(v), 0), 255);
}

constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }

constexpr void sortPair(float& a, float& b) {
    if (b < a) std::swap(a, b);
}

/// 1 / x, or 0 where that would be as good as infinite.
inline float safeReciprocal(float x) { return std::abs(x) >= 0x1p-125f ? 1 / x : 0; }

struct MinMax {
    int min, max;
};

constexpr MinMax minMax3(int a, int b, int c) { return {std::min(a, std::min(b, c)), std::max(a, std::max(b, c))}; }

/// The real roots of a t^2 + b t + c, in no particular order. A double root counts as none.
inline std::optional<std::pair<float, float>> solveQuadratic(float a, float b, float c) {
    constexpr float tiny = 0x1p-124f;
    if (std::abs(a) < tiny) {
        if (std::abs(b) < tiny) return std::nullopt;
        return std::pair(-c / b, -c / b);
    }
    const float discriminant = b * b - 4 * a * c;
    if (discriminant <= tiny) return std::nullopt;
    // Adding terms of the same sign avoids the cancellation of the textbook formula.
    const float root = std::sqrt(discriminant);
    const float q = -0.5f * (b >= 0 ? b + root : b - root);
    return std::pair(q / a, c / q);
}

}  // namespace qv
