/*
 * Builds transforms by changing the matrix in place, one column operation per step, and returns it
 * so that steps can be chained. Since points are row vectors, working on columns appends a step
 * after the earlier ones.
 */
#include "imaging/matrix.h"

#include <cmath>
#include <limits>

namespace qv {

Matrix3& Matrix3::rotate(float radians) {
    const auto [cosine, sine] = Vec2::fromAngle(radians);
    for (auto& row : m) {
        // Both old values are kept because the second result still needs the x that the first
        // overwrites.
        const float x = row[0];
        const float y = row[1];
        row[0] = x * cosine - y * sine;
        row[1] = x * sine + y * cosine;
    }
    return *this;
}

Matrix3& Matrix3::scale(float sx, float sy) {
    for (auto& row : m) {
        row[0] *= sx;
        row[1] *= sy;
    }
    return *this;
}

Matrix3& Matrix3::translate(float tx, float ty) {
    for (auto& row : m) {
        // In an affine matrix only the last row has a nonzero third element, so only the
        // translation changes.
        row[0] += tx * row[2];
        row[1] += ty * row[2];
    }
    return *this;
}

Matrix3& Matrix3::shear(float kx, float ky) {
    for (auto& row : m) {
        row[0] += kx * row[1];
        // Reads the x just changed: with both factors 1, (0, 1) becomes (1, 2).
        row[1] += ky * row[0];
    }
    return *this;
}

Matrix3 Matrix3::multiply(const Matrix3& other) const {
    Matrix3 product;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            product.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
    }
    return product;
}

float Matrix3::determinant() const {
    return determinant3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
}

// The limit is absolute: scaling both axes by 0.0003 gives about 9e-8, which already counts as
// singular.
bool Matrix3::isSingular() const { return std::abs(determinant()) < std::numeric_limits<float>::epsilon(); }

Matrix3 Matrix3::inverted() const {
    if (isSingular()) return identity;
    const float divisor = determinant();
    Matrix3 inverse;
    for (int i = 0; i < 3; ++i) {
        // Taking rows and columns cyclically gives each cofactor its sign.
        const float* upper = m[(i + 1) % 3];
        const float* lower = m[(i + 2) % 3];
        for (int j = 0; j < 3; ++j) {
            const int left = (j + 1) % 3;
            const int right = (j + 2) % 3;
            // Storing at [j][i] transposes the cofactors, as the inverse requires.
            inverse.m[j][i] = (upper[left] * lower[right] - upper[right] * lower[left]) / divisor;
        }
    }
    return inverse;
}

Matrix4& Matrix4::scale(float sx, float sy, float sz) {
    for (auto& row : m) {
        row[0] *= sx;
        row[1] *= sy;
        row[2] *= sz;
    }
    return *this;
}

}  // namespace qv
