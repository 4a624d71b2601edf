/*
 * Turns the parameters into matrix steps: bring the centre to the origin, widen x by the aspect,
 * deform, narrow x again and move to the target; the inverse starts from the moved centre and
 * takes the deforming steps in reverse.
 */
#include "filters/matte_warp/deformation.h"

namespace qv {

float shearOf(float degrees) { return float(std::tan(double(toRadians(degrees)))); }

// The tangent grows without bound towards 90 degrees; the limit keeps it within about 573 either
// way.
void DeformationParams::setShearAngle(float degrees) { shear = {shearOf(std::clamp(degrees, -89.9f, 89.9f)), 0}; }

bool DeformationParams::isIdentity() const {
    return scale == Vec2::one && shear == Vec2::zero && rotation == 0 && offset == Vec2::zero;
}

// Scale starts from 1 and the others from 0, so halfway to a scale of 3 is 2.
DeformationParams DeformationParams::partway(float t) const {
    return {.centre = centre,
            .scale = Vec2::lerp(Vec2::one, scale, t),
            .shear = shear * t,
            .rotation = rotation * t,
            .offset = offset * t,
            .aspect = aspect};
}

void DeformationParams::appendTransform(Matrix3& matrix) const {
    const Vec2 position = centre + offset;
    matrix.translate(-centre.x, -centre.y).scale(aspect, 1);
    matrix.scale(scale.x, scale.y).shear(shear.x, shear.y).rotate(rotation);
    matrix.scale(1 / aspect, 1).translate(position.x, position.y);
}

void DeformationParams::appendInverse(Matrix3& matrix, Vec2 position) const {
    const Vec2 inverseScale = scale.reciprocal();
    matrix.translate(-position.x, -position.y).scale(aspect, 1);
    matrix.rotate(-rotation).shear(-shear.x, -shear.y).scale(inverseScale.x, inverseScale.y);
    matrix.scale(1 / aspect, 1).translate(centre.x, centre.y);
}

}  // namespace qv
