#include "plugins/generate/spotlight/light_cone.h"

namespace qv::spotlight {
namespace {

float sine(float radians) { return Vec2::fromAngle(radians).y; }
float cosine(float radians) { return Vec2::fromAngle(radians).x; }
float tangent(float radians) { return float(std::tan(double(radians))); }

Vec3 directionOf(const Lamp& lamp) {
    const float level = cosine(lamp.elevation);
    return {level * cosine(lamp.azimuth), sine(lamp.elevation), level * sine(lamp.azimuth)};
}

}  // namespace

LightCone::LightCone(const Lamp& lamp)
    : halfAngle_(lamp.halfAngle),
      sine_(sine(lamp.halfAngle)),
      cosine_(std::abs(cosine(lamp.halfAngle))),
      apexDistance_(lamp.diameter * 0.5f / tangent(lamp.halfAngle)),
      softness_(lamp.softness),
      strength_(lamp.strength * lamp.diameter) {
    // A lamp may be seen exactly edge-on, as at the defaults. The rounding of `aim` then says if its disc shows.
    const Vec3 target = lamp.position + directionOf(lamp) * 100;
    const Vec3 aim = target - lamp.position;
    if (lamp.showsDisc && lamp.position.dot(aim) < 0) discDistance_ = apexDistance_;

    axis_ = aim.normalised();
    apex_ = lamp.position - axis_ * apexDistance_;
    eyeInside_ = apex_.negated().normalised().dot(axis_) >= cosine_;
}

}  // namespace qv::spotlight
