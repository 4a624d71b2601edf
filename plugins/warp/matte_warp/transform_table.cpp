#include "plugins/warp/matte_warp/transform_table.h"

namespace qv::matte_warp {

TransformTable::TransformTable(const Transforms& transforms)
    : transforms_(transforms), matteInverse_(transforms.matte.inverse()) {
    fill();
}

void TransformTable::fill() {
    levels_.fill(transforms_.strength, [&](float t) { return matrixAt(t); });
    // The way into the matte's frame and back again would leave its rounding errors under a black matte.
    if (transforms_.source.isIdentity()) levels_.clearFirst();
}

Matrix3 TransformTable::matrixAt(float t) const {
    const DeformationParams step = transforms_.deformation.partway(t);
    // Each step is inverted but their order is kept, so an uneven scale acts along the axes of the matte.
    const DeformationParams undoStep{.centre = step.centre,
                                     .scale = step.scale.reciprocal(),
                                     .shear = step.shear.negated(),
                                     .rotation = -step.rotation,
                                     .aspect = transforms_.source.aspect};

    Matrix3 matrix = transforms_.source.inverse();
    matrix.translate(step.offset.x, step.offset.y);
    transforms_.matte.appendInverse(matrix);
    undoStep.appendTransform(matrix);
    transforms_.matte.appendTransform(matrix);
    return matrix;
}

}  // namespace qv::matte_warp
