// The beam of a spotlight, a cone with its apex behind the lamp, and how bright each ray from the eye finds it.
//
// The eye is at the origin and looks along +z; x grows to the right and y downwards. Saved projects keep the look of
// the first release down to its rounding, so the arithmetic below keeps its steps and their order. It is written once
// over a group of rays, a float or a vector of them, whose lanes each do exactly what a float would.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "imaging/scalar.h"
#include "imaging/simd.h"
#include "imaging/vector.h"

namespace qv::spotlight {

/// Angles are in radians.
struct Lamp {
    Vec3 position;
    float azimuth;    ///< 0 points right, a quarter turn away from the eye
    float elevation;  ///< positive is downwards
    float halfAngle;
    float diameter;
    float softness;  ///< 1 fades the beam to nothing at its edge
    float strength;  ///< per unit of diameter
    bool showsDisc;
};

namespace lanes {

template <class T>
inline constexpr bool isScalar = std::is_same_v<T, float>;

template <class T>
T splat(float v) {
    if constexpr (isScalar<T>)
        return v;
    else
        return simd::splat<T>(v);
}

template <class T>
T root(T v) {
    if constexpr (isScalar<T>)
        return std::sqrt(v);
    else
        return simd::sqrt(v);
}

template <class T>
T magnitude(T v) {
    if constexpr (isScalar<T>)
        return std::abs(v);
    else
        return v < 0 ? -v : v;
}

/// `f` of each lane where `active`, 0 elsewhere.
template <class T, class Mask, class F>
T each(Mask active, T v, F f) {
    if constexpr (isScalar<T>) {
        return active ? f(v) : 0;
    } else {
        T out{};
        for (int i = 0; i < simd::laneCount<T>; ++i) out[i] = active[i] ? f(v[i]) : 0;
        return out;
    }
}

/// Masks: a bool for a float, a lane of all ones or all zeros for a vector.
template <class T>
using Mask = decltype(T{} < T{});

template <class M>
M negate(M m) {
    if constexpr (std::is_same_v<M, bool>)
        return !m;
    else
        return ~m;
}
template <class M>
M both(M a, M b) {
    if constexpr (std::is_same_v<M, bool>)
        return a && b;
    else
        return a & b;
}
template <class M>
M either(M a, M b) {
    if constexpr (std::is_same_v<M, bool>)
        return a || b;
    else
        return a | b;
}
template <class M>
bool none(M m) {
    if constexpr (std::is_same_v<M, bool>)
        return !m;
    else
        return !simd::any(m);
}

/// Three groups of coordinates, with the operations of `Vec3` in the same order.
template <class T>
struct Vec3s {
    T x, y, z;

    static Vec3s of(Vec3 v) { return {splat<T>(v.x), splat<T>(v.y), splat<T>(v.z)}; }

    Vec3s operator+(const Vec3s& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vec3s operator-(const Vec3s& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vec3s operator*(T s) const { return {x * s, y * s, z * s}; }
    Vec3s cross(const Vec3s& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    T dot(const Vec3s& v) const { return x * v.x + y * v.y + z * v.z; }
    T lengthSquared() const { return dot(*this); }
    Vec3s normalised() const {
        const T l = root(lengthSquared());
        const auto zero = l == 0;
        return {zero ? x : x / l, zero ? y : y / l, zero ? z : z / l};
    }
};

}  // namespace lanes

/// A ray and the apex span a plane. If that meets the cone, it does so in two of the cone's generator lines, and where
/// the ray crosses those tells what it sees. The mirror image of the cone, beyond the apex, is dark.
class LightCone {
public:
    LightCone() = default;
    explicit LightCone(const Lamp& lamp);

    /// 0 for the background, else the light that each ray meets.
    template <class T>
    T intensity(const lanes::Vec3s<T>& ray) const;

private:
    /// Where a ray meets one of the cone's generator lines: between apex and disc (or nowhere), behind the eye (or on
    /// the mirror image), or ahead. Exactly one is true in each lane.
    template <class T>
    struct Crossing {
        lanes::Mask<T> none, behind, ahead;
        T distance;
    };

    template <class T>
    Crossing<T> crossGenerator(const lanes::Vec3s<T>& line, const lanes::Vec3s<T>& ray) const;
    template <class T>
    T beamIntensity(const lanes::Vec3s<T>& line, T radius, T angleRatio) const;
    template <class T>
    T discIntensity(T angleRatio) const;

    /// 1 on the axis, falling smoothly to 0 where `x` reaches 1.
    template <class T>
    static T fade(T x) {
        return 1 - x * x * (3 - 2 * x);
    }

    bool seesDisc() const { return facing_ < 0; }

    Vec3 apex_{};
    Vec3 axis_{};
    float halfAngle_ = 0;
    float sine_ = 0;  ///< of the half angle
    float cosine_ = 1;
    float edgeScale_ = 0;
    float surelyOutside_ = 2;  ///< the squared sine of the plane's tilt beyond which a ray surely misses
    float tangentSquared_ = 0;
    float apexDistance_ = 0;  ///< from the apex to the disc
    float facing_ = 1;        ///< negative when the eye sees the lamp's disc
    float softness_ = 0;
    float strength_ = 0;
    bool eyeInside_ = false;
};

template <class T>
T LightCone::intensity(const lanes::Vec3s<T>& ray) const {
    using V = lanes::Vec3s<T>;
    const V apex = V::of(apex_), axis = V::of(axis_);
    const V span = ray.cross(apex);
    // A ray through the apex spans no plane. From inside the cone it looks straight into the lamp.
    using lanes::both, lanes::either, lanes::negate;
    const lanes::Mask<T> intoLamp = both(eyeInside_ ? ray.dot(apex) > 0 : T{} != T{},
                                         span.lengthSquared() <= 1e-10f * ray.lengthSquared() * apex.lengthSquared());
    const T lampLight = lanes::splat<T>(seesDisc() ? discIntensity(0.0f) : 0);
    // Far enough outside the cone that rounding cannot bring the ray back in: no need for the arc cosine.
    const T tilt0 = span.dot(axis);
    const lanes::Mask<T> outside = both(tilt0 * tilt0 > surelyOutside_ * span.lengthSquared(), negate(intoLamp));
    const lanes::Mask<T> inside = both(negate(outside), negate(intoLamp));
    if (lanes::none(inside)) return intoLamp ? lampLight : T{};

    V normal = span.normalised();
    const T tilt = normal.dot(axis);
    const auto up = tilt > 0;
    normal = {up ? -normal.x : normal.x, up ? -normal.y : normal.y, up ? -normal.z : normal.z};
    const T leaning = 1 - tilt * tilt;
    const T theta =
        lanes::each(inside, lanes::root(leaning < 0 ? T{} : leaning), [](float cosine) { return std::acos(cosine); });
    const lanes::Mask<T> misses = theta > halfAngle_;

    // The plane cuts the cone in two lines, either side of the axis's shadow on the plane.
    const V across = axis.cross(normal).normalised();
    const V along = across.cross(axis).normalised();
    const T k = lanes::each(both(inside, negate(misses)), theta, [](float angle) { return std::tan(angle); });
    const T clearance = tangentSquared_ - k * k;
    const T m = lanes::root(clearance < 0 ? T{} : clearance);
    const V one = (axis + along * k + across * m).normalised();
    const V other = (axis + along * k - across * m).normalised();

    const Crossing<T> first = crossGenerator(one, ray);
    const Crossing<T> second = crossGenerator(other, ray);
    const T angleRatio = theta / halfAngle_;

    // With one crossing between apex and disc and the other anywhere, the ray passes through the disc.
    const T disc = seesDisc() ? discIntensity(angleRatio) : T{};
    const lanes::Mask<T> nearerIsOne = either(second.behind, both(first.ahead, first.distance < second.distance));
    const T beam = nearerIsOne ? beamIntensity(one, sine_ * first.distance, angleRatio)
                               : beamIntensity(other, sine_ * second.distance, angleRatio);
    T light = both(first.behind, second.behind) ? T{} : beam;
    light = either(first.none, second.none) ? disc : light;
    light = either(both(first.none, second.none), either(misses, outside)) ? T{} : light;
    return intoLamp ? lampLight : light;
}

template <class T>
LightCone::Crossing<T> LightCone::crossGenerator(const lanes::Vec3s<T>& line, const lanes::Vec3s<T>& ray) const {
    using V = lanes::Vec3s<T>;
    const V apex = V::of(apex_);
    const V c = ray.cross(line);
    const T c2 = c.lengthSquared();
    const T depth = apex.cross(line).dot(c) / c2;
    const V onLine = ray * depth - apex;

    // Divided along the line's largest component, for the least rounding.
    const T ax = lanes::magnitude(line.x), ay = lanes::magnitude(line.y), az = lanes::magnitude(line.z);
    const T byX = onLine.x / line.x, byY = onLine.y / line.y, byZ = onLine.z / line.z;
    const T otherwise = (line.z != 0) ? byZ : lanes::splat<T>(std::numeric_limits<float>::max());
    const T distance = ax > ay ? (lanes::both(line.x != 0, ax > az) ? byX : byZ)
                               : (lanes::both(ay > az, line.y != 0) ? byY : otherwise);

    // A line parallel to the ray meets it at infinity, where no light is: as if behind the eye. The other line then
    // decides, also for a ray through the disc.
    using lanes::both, lanes::negate;
    const lanes::Mask<T> crosses = both(c2 != 0, negate(distance < 0));
    const lanes::Mask<T> none = both(crosses, distance < apexDistance_);
    const lanes::Mask<T> ahead = both(both(crosses, negate(distance < apexDistance_)), depth >= 0);
    return {none, both(negate(none), negate(ahead)), ahead, distance};
}

/// Light thins out with the cone's radius, and by a smooth step as `angleRatio` goes from the axis to the edge.
template <class T>
T LightCone::beamIntensity(const lanes::Vec3s<T>& line, T radius, T angleRatio) const {
    // Rounding can tilt a line a little inside the cone's edge; it then carries less.
    const T c = lanes::magnitude(line.dot(lanes::Vec3s<T>::of(axis_)));
    const T light = c > cosine_ ? strength_ * (1 - (c - cosine_) * edgeScale_) : lanes::splat<T>(strength_);
    return fade(angleRatio * softness_) * light / radius;
}

template <class T>
T LightCone::discIntensity(T angleRatio) const {
    return fade(angleRatio * softness_) * strength_ / (sine_ * apexDistance_);
}

}  // namespace qv::spotlight
