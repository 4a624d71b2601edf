// Q_Affine's transform as a field for the warp renderer, which lets a matte fade it in.
#pragma once

#include "filters/matte_warp/deformation.h"
#include "filters/matte_warp/transform_levels.h"
#include "filters/matte_warp/warp_field.h"

namespace qv::affine {

/// The whole transform at every point, whatever the strength.
class AffineField : public WarpField {
public:
    /// What becomes of the source. It brings its own centre and pixel aspect.
    DeformationParams transform;

    /// From a point of the output to the point of the source that it shows.
    static Matrix3 computeMatrix(const DeformationParams& transform) { return transform.inverse(); }

    void update() override { matrix_ = computeMatrix(transform); }
    Bounds bounds() const override { return {anyFrame.min, anyFrame.max, anyFrame.min, anyFrame.max}; }
    Range rowSpan(int /*y*/) const override { return anyFrame; }
    void displaceRun(const WarpRun& run) const override;

private:
    static constexpr Range anyFrame{-262143, 262135};

    Matrix3 matrix_;
};

/// As much of the move, turn, scale and shear as the strength says.
class MatteAffineField final : public AffineField {
public:
    void update() override;
    void displaceRun(const WarpRun& run) const override;

private:
    TransformLevels levels_;
};

}  // namespace qv::affine
