// The lens of Q_Fisheye.
#pragma once

#include "plugins/common/ellipse_field.h"

namespace qv::fisheye {

/// Scales each point's offset from the centre by a factor that is k at the centre and 1 on the rim, so the picture
/// joins its surround without a step. A k below 1 magnifies.
class FisheyeField final : public EllipseField {
public:
    FisheyeField(const Ellipse& lens, float k) : EllipseField(lens), k_(k) {}

    void displaceRun(const WarpRun& run) const override;

private:
    float k_;
};

}  // namespace qv::fisheye
