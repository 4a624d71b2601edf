// Homogeneous transforms. A point is a row vector on the left, so each step applies after those already in the matrix.
#pragma once

#include "imaging/vector.h"

namespace qv {

struct Matrix3 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    static const Matrix3 identity;

    bool operator==(const Matrix3&) const = default;

    Matrix3& rotate(float radians);
    Matrix3& scale(float sx, float sy);
    Matrix3& translate(float tx, float ty);
    /// x += kx * y, then y += ky * x.
    Matrix3& shear(float kx, float ky);

    /// This transform, then `other`.
    Matrix3 multiply(const Matrix3& other) const;

    float determinant() const;
    /// Whether the determinant is below the float epsilon. Such a matrix inverts to the identity.
    bool isSingular() const;
    Matrix3 inverted() const;
    void invert() { *this = inverted(); }

    /// For affine matrices: the third column is not read.
    constexpr Vec2 transform(Vec2 p) const {
        return {p.x * m[0][0] + p.y * m[1][0] + m[2][0], p.x * m[0][1] + p.y * m[1][1] + m[2][1]};
    }
};

inline constexpr Matrix3 Matrix3::identity{};

/// Row by row; expanded along the first column.
constexpr float determinant3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                             float m22) {
    return m00 * (m11 * m22 - m12 * m21) - m10 * (m01 * m22 - m02 * m21) + m20 * (m01 * m12 - m02 * m11);
}

struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static const Matrix4 identity;

    Matrix4& scale(float sx, float sy, float sz);
};

inline constexpr Matrix4 Matrix4::identity{};

}  // namespace qv
