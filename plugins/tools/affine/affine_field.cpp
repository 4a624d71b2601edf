#include "plugins/tools/affine/affine_field.h"

namespace qv::affine {

void AffineField::displaceRun(const WarpRun& run) const {
    transformEach(run.x, run.y, run.count, [matrix = matrix_](int) { return matrix; });
}

void MatteAffineField::update() {
    AffineField::update();
    levels_.fill(1, [&](float t) { return computeMatrix(transform.partway(t)); });
}

void MatteAffineField::displaceRun(const WarpRun& run) const {
    if (!run.strength) return AffineField::displaceRun(run);
    // A strength is a matte value over 255, and rounding gives that value back.
    transformEach(run.x, run.y, run.count, [this, strength = run.strength](int i) -> const Matrix3& {
        return levels_.forMatte(toLevel(strength[i] * 255 + 0.5f));
    });
}

}  // namespace qv::affine
