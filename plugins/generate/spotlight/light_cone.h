// The beam of a spotlight, a cone with its apex behind the lamp, and how bright each ray from the eye finds it.
//
// The eye is at the origin and looks along +z; x grows to the right and y downwards. Saved projects keep the look of
// the first release down to its rounding, so the arithmetic below keeps its steps and their order.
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

    /// 0 for the background, else the light that the ray meets.
    float intensity(Vec3 ray) const;

private:
    /// Where a ray meets one of the cone's generator lines.
    enum class Crossing {
        none,    ///< between the apex and the disc, or nowhere
        behind,  ///< behind the eye, or on the mirror image
        ahead,
    };

    Crossing crossGenerator(Vec3 line, Vec3 ray, float& distance) const;
    float beamIntensity(Vec3 line, float radius, float angleRatio) const;
    float discIntensity(float angleRatio) const;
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

}  // namespace qv::spotlight
