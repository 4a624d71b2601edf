// The beam of a spotlight, a cone with its apex behind the lamp, and how bright each ray from the eye finds it.
//
// The eye is at the origin and looks along +z; x grows to the right and y downwards. Saved projects keep the look of
// the first release down to its rounding, so the arithmetic below keeps its steps and their order. It is written once
// over a vector of rays, whose lanes each do exactly what a float would.
#pragma once

#include <cmath>
#include <limits>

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

/// Of a comparison of two vectors: a lane of all ones where it holds, of all zeros elsewhere.
template <class T>
using Mask = decltype(T{} < T{});

template <class T>
T magnitude(T v) {
    return v < 0 ? -v : v;
}

/// `f` of each lane where `active`, 0 elsewhere.
template <class T, class F>
T each(Mask<T> active, T v, F f) {
    T out{};
    for (int i = 0; i < simd::laneCount<T>; ++i) out[i] = active[i] ? f(v[i]) : 0;
    return out;
}

/// Three groups of coordinates, with the operations of `Vec3` in the same order.
template <class T>
struct Vec3s {
    T x, y, z;

    static Vec3s of(Vec3 v) { return {simd::splat<T>(v.x), simd::splat<T>(v.y), simd::splat<T>(v.z)}; }

    Vec3s operator+(const Vec3s& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vec3s operator-(const Vec3s& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vec3s operator*(T s) const { return {x * s, y * s, z * s}; }
    Vec3s cross(const Vec3s& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    T dot(const Vec3s& v) const { return x * v.x + y * v.y + z * v.z; }
    T lengthSquared() const { return dot(*this); }
    Vec3s normalised() const {
        const T l = simd::sqrt(lengthSquared());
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
    const lanes::Mask<T> intoLamp = (eyeInside_ ? ray.dot(apex) > 0 : T{} != T{}) &
                                    (span.lengthSquared() <= 1e-10f * ray.lengthSquared() * apex.lengthSquared());
    const T lampLight = simd::splat<T>(seesDisc() ? discIntensity(0.0f) : 0);
    // Far enough outside the cone that rounding cannot bring the ray back in: no need for the arc cosine.
    const T tilt0 = span.dot(axis);
    const lanes::Mask<T> outside = (tilt0 * tilt0 > surelyOutside_ * span.lengthSquared()) & ~intoLamp;
    const lanes::Mask<T> inside = ~outside & ~intoLamp;
    if (!simd::any(inside)) return intoLamp ? lampLight : T{};

    V normal = span.normalised();
    const T tilt = normal.dot(axis);
    const auto up = tilt > 0;
    normal = {up ? -normal.x : normal.x, up ? -normal.y : normal.y, up ? -normal.z : normal.z};
    const T leaning = 1 - tilt * tilt;
    const T theta =
        lanes::each(inside, simd::sqrt(leaning < 0 ? T{} : leaning), [](float cosine) { return std::acos(cosine); });
    const lanes::Mask<T> misses = theta > halfAngle_;

    // The plane cuts the cone in two lines, either side of the axis's shadow on the plane.
    const V across = axis.cross(normal).normalised();
    const V along = across.cross(axis).normalised();
    const T k = lanes::each(inside & ~misses, theta, [](float angle) { return std::tan(angle); });
    const T clearance = tangentSquared_ - k * k;
    const T m = simd::sqrt(clearance < 0 ? T{} : clearance);
    const V one = (axis + along * k + across * m).normalised();
    const V other = (axis + along * k - across * m).normalised();

    const Crossing<T> first = crossGenerator(one, ray);
    const Crossing<T> second = crossGenerator(other, ray);
    const T angleRatio = theta / halfAngle_;

    // With one crossing between apex and disc and the other anywhere, the ray passes through the disc.
    const T disc = seesDisc() ? discIntensity(angleRatio) : T{};
    const lanes::Mask<T> nearerIsOne = second.behind | (first.ahead & (first.distance < second.distance));
    const T beam = nearerIsOne ? beamIntensity(one, sine_ * first.distance, angleRatio)
                               : beamIntensity(other, sine_ * second.distance, angleRatio);
    T light = (first.behind & second.behind) ? T{} : beam;
    light = (first.none | second.none) ? disc : light;
    light = ((first.none & second.none) | misses | outside) ? T{} : light;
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
    const T otherwise = (line.z != 0) ? byZ : simd::splat<T>(std::numeric_limits<float>::max());
    const T distance =
        ax > ay ? (((line.x != 0) & (ax > az)) ? byX : byZ) : (((ay > az) & (line.y != 0)) ? byY : otherwise);

    // A line parallel to the ray meets it at infinity, where no light is: as if behind the eye. The other line then
    // decides, also for a ray through the disc.
    const lanes::Mask<T> crosses = (c2 != 0) & ~(distance < 0);
    const lanes::Mask<T> none = crosses & (distance < apexDistance_);
    const lanes::Mask<T> ahead = crosses & ~(distance < apexDistance_) & (depth >= 0);
    return {none, ~none & ~ahead, ahead, distance};
}

/// Light thins out with the cone's radius, and by a smooth step as `angleRatio` goes from the axis to the edge.
template <class T>
T LightCone::beamIntensity(const lanes::Vec3s<T>& line, T radius, T angleRatio) const {
    // Rounding can tilt a line a little inside the cone's edge; it then carries less.
    const T c = lanes::magnitude(line.dot(lanes::Vec3s<T>::of(axis_)));
    const T light = c > cosine_ ? strength_ * (1 - (c - cosine_) * edgeScale_) : simd::splat<T>(strength_);
    return fade(angleRatio * softness_) * light / radius;
}

template <class T>
T LightCone::discIntensity(T angleRatio) const {
    return fade(angleRatio * softness_) * strength_ / (sine_ * apexDistance_);
}

}  // namespace qv::spotlight
