#include "plugins/generate/spotlight/light_cone.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::spotlight {
namespace {

Vec3 directionOf(const Lamp& lamp) {
    const float level = std::cos(lamp.elevation);
    return {level * std::cos(lamp.azimuth), std::sin(lamp.elevation), level * std::sin(lamp.azimuth)};
}

/// 1 on the axis, falling smoothly to 0 where `x` reaches 1.
float fade(float x) { return 1 - x * x * (3 - 2 * x); }

}  // namespace

LightCone::LightCone(const Lamp& lamp)
    : halfAngle_(lamp.halfAngle),
      sine_(std::sin(lamp.halfAngle)),
      cosine_(std::abs(std::cos(lamp.halfAngle))),
      softness_(lamp.softness),
      strength_(lamp.strength * lamp.diameter) {
    const Vec3 target = lamp.position + directionOf(lamp) * 100;
    // A lamp may be seen exactly edge-on, as at the defaults. The rounding of `target` then says if its disc shows.
    facing_ = lamp.showsDisc ? lamp.position.dot(target - lamp.position) : 1;
    edgeScale_ = 1 / (1 - cosine_);
    // The arc cosine below loses up to 5e-4 radians near 0; 1e-3 more than the half angle is surely outside.
    const double outside = double(lamp.halfAngle) + 1e-3;
    surelyOutside_ = outside < pi / 2 ? float(std::pow(std::sin(outside) * 1.0001, 2)) : 2;
    const float tangent = std::tan(lamp.halfAngle);
    tangentSquared_ = tangent * tangent;

    const Vec3 aim = (target - lamp.position).normalised();
    apexDistance_ = lamp.diameter * 0.5f / tangent;
    apex_ = lamp.position - aim * apexDistance_;
    axis_ = (target - aim * apexDistance_ - apex_).normalised();
    eyeInside_ = apex_.negated().normalised().dot(axis_) >= cosine_;
}

float LightCone::intensity(Vec3 ray) const {
    const Vec3 span = ray.cross(apex_);
    // A ray through the apex spans no plane. From inside the cone it looks straight into the lamp.
    if (eyeInside_ && ray.dot(apex_) > 0 &&
        span.lengthSquared() <= 1e-10f * ray.lengthSquared() * apex_.lengthSquared())
        return seesDisc() ? discIntensity(0) : 0;

    // Far enough outside the cone that rounding cannot bring the ray back in: no need for the arc cosine.
    const float tilt0 = span.dot(axis_);
    if (tilt0 * tilt0 > surelyOutside_ * span.lengthSquared()) return 0;

    Vec3 normal = span.normalised();
    const float tilt = normal.dot(axis_);
    if (tilt > 0) normal = normal.negated();
    const float theta = std::acos(std::sqrt(std::max(1 - tilt * tilt, 0.0f)));
    if (theta > halfAngle_) return 0;

    // The plane cuts the cone in two lines, either side of the axis's shadow on the plane.
    const Vec3 across = axis_.cross(normal).normalised();
    const Vec3 along = across.cross(axis_).normalised();
    const float k = std::tan(theta);
    const float m = std::sqrt(std::max(tangentSquared_ - k * k, 0.0f));
    const Vec3 one = (axis_ + along * k + across * m).normalised();
    const Vec3 other = (axis_ + along * k - across * m).normalised();

    float oneDistance = 0, otherDistance = 0;
    const Crossing first = crossGenerator(one, ray, oneDistance);
    const Crossing second = crossGenerator(other, ray, otherDistance);
    const float angleRatio = theta / halfAngle_;

    // With one crossing between apex and disc and the other anywhere, the ray passes through the disc.
    if (first == Crossing::none && second == Crossing::none) return 0;
    if (first == Crossing::none || second == Crossing::none) return seesDisc() ? discIntensity(angleRatio) : 0;
    if (first == Crossing::behind && second == Crossing::behind) return 0;
    const bool nearerIsOne = second == Crossing::behind || (first == Crossing::ahead && oneDistance < otherDistance);
    return nearerIsOne ? beamIntensity(one, sine_ * oneDistance, angleRatio)
                       : beamIntensity(other, sine_ * otherDistance, angleRatio);
}

LightCone::Crossing LightCone::crossGenerator(Vec3 line, Vec3 ray, float& distance) const {
    const Vec3 c = ray.cross(line);
    const float c2 = c.lengthSquared();
    // A line parallel to the ray meets it at infinity, where no light is: as if behind the eye. The other line then
    // decides, also for a ray through the disc.
    if (c2 == 0) return Crossing::behind;
    const float depth = apex_.cross(line).dot(c) / c2;
    const Vec3 onLine = ray * depth - apex_;

    // Divided along the line's largest component, for the least rounding.
    const float ax = std::abs(line.x), ay = std::abs(line.y), az = std::abs(line.z);
    if (ax > ay)
        distance = line.x != 0 && ax > az ? onLine.x / line.x : onLine.z / line.z;
    else if (ay > az && line.y != 0)
        distance = onLine.y / line.y;
    else if (line.z != 0)
        distance = onLine.z / line.z;
    else
        distance = std::numeric_limits<float>::max();

    if (distance < 0) return Crossing::behind;
    if (distance < apexDistance_) return Crossing::none;
    return depth >= 0 ? Crossing::ahead : Crossing::behind;
}

/// Light thins out with the cone's radius, and by a smooth step as `angleRatio` goes from the axis to the edge.
float LightCone::beamIntensity(Vec3 line, float radius, float angleRatio) const {
    float light = strength_;
    // Rounding can tilt a line a little inside the cone's edge; it then carries less.
    const float c = std::abs(line.dot(axis_));
    if (c > cosine_) light = light * (1 - (c - cosine_) * edgeScale_);
    return fade(angleRatio * softness_) * light / radius;
}

float LightCone::discIntensity(float angleRatio) const {
    return fade(angleRatio * softness_) * strength_ / (sine_ * apexDistance_);
}

}  // namespace qv::spotlight
