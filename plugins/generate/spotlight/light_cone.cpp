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
    // The arc cosine of the tilt loses up to 5e-4 radians near 0; 1e-3 more than the half angle is surely outside.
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

}  // namespace qv::spotlight
