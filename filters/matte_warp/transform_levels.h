// Rows of points through a matrix: one for the whole row, or for each point the one that a matte picks.
#pragma once

#include <array>

#include "filters/matte_warp/sample_runs.h"
#include "imaging/matrix.h"

namespace qv {

/// Moves point i of `count` by `matrixAt(i)`.
template <class MatrixAt>
void transformEach(float* x, float* y, int count, MatrixAt matrixAt) {
    placePoints(x, y, count, [=](int i) { return matrixAt(i).transform({x[i], y[i]}); });
}

/// Fills `out` with where `matrix` takes `first` and the points to its right, a pixel apart.
inline void traceRow(const Matrix3& matrix, Vec2 first, PointRow& out) {
    out.place([=](int i) { return matrix.transform({first.x + float(i), first.y}); });
}

/// A transform that a matte fades in. All its stages are worked out once, so that a pixel only has to pick a matrix.
class TransformLevels {
public:
    /// Level by level `matrixAt(t)`, with t going from 0 for black to `strength` for white. The way has 511 steps, of
    /// which a matte's 256 values can only pick every other one; just those are kept.
    template <class MatrixAt>
    void fill(float strength, MatrixAt matrixAt) {
        for (int value = 0; value < int(levels_.size()); ++value) {
            const int step = value * 1023 / 510;
            levels_[value] = matrixAt(float(step) * strength * (1.0f / 511));
        }
    }
    /// Makes the first level the identity, exactly.
    void clearFirst() { levels_[0] = Matrix3::identity; }

    /// For a matte value from 0 to 255.
    const Matrix3& forMatte(int value) const { return levels_[value]; }

private:
    std::array<Matrix3, 256> levels_;
};

}  // namespace qv
