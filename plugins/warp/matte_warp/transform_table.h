// Q_MatteWarp's three transforms, folded into one matrix for each strength of the deformation.
#pragma once

#include "filters/matte_warp/deformation.h"
#include "filters/matte_warp/transform_levels.h"

namespace qv::matte_warp {

struct Transforms {
    DeformationParams source;
    DeformationParams matte;
    DeformationParams deformation;  ///< its offset moves the place that is read, so the picture goes the other way
    float strength = 1;             ///< how much of the deformation a white matte brings
};

class TransformTable {
public:
    explicit TransformTable(const Transforms& transforms);

    /// From a point of the output to the point of the source that it shows, by the matte's value there.
    const TransformLevels& levels() const { return levels_; }

    bool matteIsMoved() const { return !transforms_.matte.isIdentity(); }
    /// From a point of the output to the point of the matte that lies over it.
    const Matrix3& matteInverse() const { return matteInverse_; }

private:
    void fill();
    Matrix3 matrixAt(float t) const;

    Transforms transforms_;
    Matrix3 matteInverse_;
    TransformLevels levels_;
};

}  // namespace qv::matte_warp
