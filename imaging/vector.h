// Small float vectors and the extents that enclose them.
#pragma once

#include <cmath>
#include <limits>

#include "imaging/scalar.h"

namespace qv {

// Equality is exact: 0 equals -0, and a vector with a NaN component differs even from itself.
struct Vec2 {
    float x, y;

    // Only declared here, because the type is incomplete within its own body; the constexpr
    // definitions follow the struct.
    static const Vec2 zero, one, unitX, unitY;

    /// This and `angle` go through double, so that the rounded values do not depend on the maths library.
    static Vec2 fromAngle(double radians) { return {float(std::cos(radians)), float(std::sin(radians))}; }
    // In radians from -pi to pi, counted from the x axis towards y: {0, 1} gives pi/2, and {0, 0}
    // gives 0 and no error.
    float angle() const { return float(std::atan2(double(y), double(x))); }

    bool operator==(const Vec2&) const = default;
    constexpr Vec2 operator+(Vec2 v) const { return {x + v.x, y + v.y}; }
    constexpr Vec2 operator-(Vec2 v) const { return {x - v.x, y - v.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    friend constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
    constexpr Vec2& operator+=(Vec2 v) { return *this = *this + v; }
    // Component by component and unguarded: a zero in `v` gives infinity or NaN, where multiplying
    // by `reciprocal()` gives 0.
    constexpr Vec2 operator/(Vec2 v) const { return {x / v.x, y / v.y}; }
    constexpr Vec2 negated() const { return {-x, -y}; }
    /// A component of 0 stays 0.
    Vec2 reciprocal() const { return {safeReciprocal(x), safeReciprocal(y)}; }

    constexpr float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(lengthSquared()); }
    // `t` is not limited, so values outside 0..1 extrapolate. At 1 the result can miss `b` by
    // rounding: from 1e8 to 1, the difference rounds to -1e8 and the sum is 0.
    static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

    /// A zero vector stays zero.
    Vec2 normalised() const {
        // The squares can underflow, so a tiny vector such as {1e-30, 0} also has length 0 and
        // comes back unchanged, not with length 1.
        const float l = length();
        return l == 0 ? *this : Vec2{x / l, y / l};
    }
    void normalise() { *this = normalised(); }
};

inline constexpr Vec2 Vec2::zero{0, 0}, Vec2::one{1, 1}, Vec2::unitX{1, 0}, Vec2::unitY{0, 1};

struct Vec3 {
    float x, y, z;

    static const Vec3 zero, one, unitX, unitY, unitZ;

    static constexpr Vec3 fromVec2(Vec2 v) { return {v.x, v.y, 0}; }

    bool operator==(const Vec3&) const = default;
    constexpr Vec3 operator+(Vec3 v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vec3 operator-(Vec3 v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3& operator/=(float s) { return *this = {x / s, y / s, z / s}; }
    constexpr Vec3 negated() const { return {-x, -y, -z}; }

    // The order of the operands matters: unitX.cross(unitY) is {0, 0, 1}, which is unitZ, and
    // swapping them flips the sign.
    constexpr Vec3 cross(Vec3 v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    constexpr float dot(Vec3 v) const { return x * v.x + y * v.y + z * v.z; }
    constexpr float lengthSquared() const { return dot(*this); }
    float length() const { return std::sqrt(lengthSquared()); }
    static constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

    /// A zero vector stays zero.
    Vec3 normalised() const {
        const float l = length();
        return l == 0 ? *this : Vec3{x / l, y / l, z / l};
    }
    void normalise() { *this = normalised(); }
};

inline constexpr Vec3 Vec3::zero{0, 0, 0}, Vec3::one{1, 1, 1};
inline constexpr Vec3 Vec3::unitX{1, 0, 0}, Vec3::unitY{0, 1, 0}, Vec3::unitZ{0, 0, 1};

/// A homogeneous point.
struct Vec4 {
    float x, y, z, w;

    static const Vec4 zero, one, unitX, unitY, unitZ, origin;
};

inline constexpr Vec4 Vec4::zero{0, 0, 0, 0}, Vec4::one{1, 1, 1, 1}, Vec4::origin{0, 0, 0, 1};
// With w = 1 these are points one unit along each axis, not directions. Likewise `origin` has w =
// 1, while `zero` has w = 0 and is no finite point.
inline constexpr Vec4 Vec4::unitX{1, 0, 0, 1}, Vec4::unitY{0, 1, 0, 1}, Vec4::unitZ{0, 0, 1, 1};

/// An `empty` extent is inside out, so that it widens to the first point it is made to include.
struct Range {
    float min, max;

    static const Range empty, unit, symmetric, zero;
};

// `lowest()` is the most negative float. `min()` would be the smallest positive normal one, and an
// extent of negative values would then keep an upper end above 0.
inline constexpr Range Range::empty{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
inline constexpr Range Range::unit{0, 1}, Range::symmetric{-1, 1}, Range::zero{0, 0};

struct Bounds {
    // Initialisers rely on this order: both ends of x, then both ends of y, not one corner after
    // the other.
    float xMin, xMax, yMin, yMax;

    static const Bounds empty, unit, symmetric, zero;

    bool operator==(const Bounds&) const = default;

    constexpr Vec2 lower() const { return {xMin, yMin}; }
    constexpr Vec2 upper() const { return {xMax, yMax}; }

    // Both ends are tested independently, since the first point has to set both: `empty` with {3,
    // -2} becomes {3, 3, -2, -2}, and {5, 1} then widens it to {3, 5, -2, 1}. A NaN coordinate
    // fails both comparisons and changes nothing.
    constexpr void include(Vec2 point) {
        if (xMin > point.x) xMin = point.x;
        if (xMax < point.x) xMax = point.x;
        if (yMin > point.y) yMin = point.y;
        if (yMax < point.y) yMax = point.y;
    }
};

inline constexpr Bounds Bounds::empty{Range::empty.min, Range::empty.max, Range::empty.min, Range::empty.max};
inline constexpr Bounds Bounds::unit{0, 1, 0, 1}, Bounds::symmetric{-1, 1, -1, 1}, Bounds::zero{0, 0, 0, 0};

// One range for each axis, so code can loop over the dimensions where `Bounds` has named members.
template <int Dimensions>
struct Box {
    Range axes[Dimensions];

    static const Box empty, unit, symmetric, zero;

    static constexpr Box all(Range range) {
        Box box{};
        for (Range& axis : box.axes) axis = range;
        return box;
    }
};

template <int Dimensions>
inline constexpr Box<Dimensions> Box<Dimensions>::empty = all(Range::empty);
template <int Dimensions>
inline constexpr Box<Dimensions> Box<Dimensions>::unit = all(Range::unit);
template <int Dimensions>
inline constexpr Box<Dimensions> Box<Dimensions>::symmetric = all(Range::symmetric);
template <int Dimensions>
inline constexpr Box<Dimensions> Box<Dimensions>::zero = all(Range::zero);

using Box3 = Box<3>;
using Box4 = Box<4>;

}  // namespace qv
