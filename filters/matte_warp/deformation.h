// A scale, shear and rotation about a centre, followed by a move: as the user sets it, and as matrices.
#pragma once

#include "imaging/matrix.h"

namespace qv {

struct DeformationParams {
    Vec2 centre{};
    Vec2 scale = Vec2::one;
    Vec2 shear{};        ///< tangents
    float rotation = 0;  ///< radians
    Vec2 offset{};
    float aspect = 1;  ///< of a pixel: shear and rotation act on the picture as it is displayed

    /// Along x only, and at most 89.9 degrees either way.
    void setShearAngle(float degrees);

    bool isIdentity() const;
    /// The way from no deformation at 0 to this one at 1, and beyond both.
    DeformationParams partway(float t) const;

    /// Each adds its steps after those that `matrix` holds. The inverse of a scale of 0 is taken to be 0.
    void appendTransform(Matrix3& matrix) const;
    void appendInverse(Matrix3& matrix) const { appendInverse(matrix, centre + offset); }
    /// For a deformation that takes the centre to `position`, whatever the offset.
    void appendInverse(Matrix3& matrix, Vec2 position) const;

    /// Takes a point of the deformed picture to the point of the original that it shows.
    Matrix3 inverse() const {
        Matrix3 matrix;
        appendInverse(matrix);
        return matrix;
    }
};

/// The shear factor for an angle.
float shearOf(float degrees);

}  // namespace qv
