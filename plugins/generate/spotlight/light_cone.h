// The beam of a spotlight, a cone with its apex behind the lamp, and how bright each ray from the eye finds it.
//
// The eye is at the origin and looks along +z; x grows to the right and y downwards. All that concerns a ray is inline
// and free of library calls, so that a loop over rays is vectorised.
#pragma once

#include "imaging/scalar.h"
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

/// A ray and the apex span a plane. If that meets the cone, it does so in two of the cone's generator lines, and where
/// the ray crosses those tells what it sees. The mirror image of the cone, beyond the apex, is dark.
class LightCone {
public:
    LightCone() = default;
    explicit LightCone(const Lamp& lamp);

    /// A cheap test that most dark rays fail. It errs on the side of light.
    bool mayLight(Vec3 ray) const {
        const Vec3 normal = ray.cross(apex_);
        const float tilt = normal.dot(axis_);
        return tilt * tilt <= 1.001f * sine_ * sine_ * normal.lengthSquared() + nearApex(ray);
    }

    /// From 0, the background, upwards without bound.
    float intensity(Vec3 ray) const {
        Plane plane{.normal = ray.cross(apex_)};
        plane.span = plane.normal.length();
        plane.normal /= plane.span;
        // Of the angle between plane and axis. Not a number for a ray through the apex, which then misses.
        const float sine = plane.normal.dot(axis_);
        const float clearance = sine_ * sine_ - sine * sine;

        // The lines lie either side of the axis's shadow on the plane.
        const float unit = 1 / (1 - sine * sine);
        const Vec3 shadow = (axis_ - plane.normal * sine) * (cosine_ * unit);
        const Vec3 aside = axis_.cross(plane.normal) * (std::sqrt(std::max(clearance, 0.0f)) * unit);
        const Crossing one = crossGenerator(shadow + aside, ray, plane);
        const Crossing other = crossGenerator(shadow - aside, ray, plane);

        // With just one crossing behind the disc, the ray passes through the disc.
        const float nearest = one.seenAt < other.seenAt ? one.seenAt : other.seenAt;
        const float distance = isBehindDisc(one) != isBehindDisc(other) ? discDistance_ : nearest;
        const float lit = beamIntensity(distance, arcSine(std::abs(sine)) / halfAngle_);
        const bool intoLamp = eyeInside_ & (plane.span * plane.span <= nearApex(ray));
        return intoLamp ? discIntensity(0) : clearance >= 0 ? lit : 0;
    }

private:
    /// Light from so far away is none.
    static constexpr float unseen = std::numeric_limits<float>::infinity();

    struct Plane {
        Vec3 normal;
        float span;  ///< the length of ray x apex
    };

    struct Crossing {
        float distance;  ///< from the apex; negative on the mirror image
        float seenAt;    ///< the same if it lies on the beam and before the eye, else `unseen`
    };

    /// Solves depth x ray = apex + distance x line, all three in `plane`.
    Crossing crossGenerator(Vec3 line, Vec3 ray, const Plane& plane) const {
        const float perTurn = 1 / plane.normal.cross(ray).dot(line);
        const float distance = -plane.span * perTurn;
        const float depth = plane.normal.cross(apex_).dot(line) * perTurn;
        const bool seen = (distance >= apexDistance_) & (depth >= 0);
        return {distance, seen ? distance : unseen};
    }

    bool isBehindDisc(const Crossing& c) const { return (c.distance >= 0) & (c.distance < apexDistance_); }

    /// Light thins out with the cone's radius, and by a smooth step as `angleRatio` goes from the axis to the edge.
    float beamIntensity(float distance, float angleRatio) const {
        const float x = angleRatio * softness_;
        return (1 - x) * (1 - x) * (1 + 2 * x) * strength_ / (sine_ * distance);
    }
    float discIntensity(float angleRatio) const { return beamIntensity(discDistance_, angleRatio); }

    /// The squared span of a ray that passes the apex at 1e-5 radians. Any closer, and its plane is rounding noise.
    float nearApex(Vec3 ray) const { return 1e-10f * ray.lengthSquared() * apex_.lengthSquared(); }

    /// For x from 0 to 1, to within 3e-7: Abramowitz and Stegun, 4.4.46.
    static float arcSine(float x) {
        float series = -0.0012624911f;
        for (const float term : {0.0066700901f, -0.0170881256f, 0.0308918810f, -0.0501743046f, 0.0889789874f,
                                 -0.2145988016f, 1.5707963050f})
            series = series * x + term;
        return pi / 2 - std::sqrt(std::max(1 - x, 0.0f)) * series;
    }

    Vec3 apex_{};
    Vec3 axis_{};
    float halfAngle_ = 0;
    float sine_ = 0;  ///< of the half angle
    float cosine_ = 1;
    float apexDistance_ = 0;       ///< from the apex to the disc
    float discDistance_ = unseen;  ///< the same, if the eye is to see the disc
    float softness_ = 0;
    float strength_ = 0;
    bool eyeInside_ = false;
};

}  // namespace qv::spotlight
