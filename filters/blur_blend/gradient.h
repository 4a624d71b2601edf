// The slopes of a height field.
#pragma once

#include "imaging/operation.h"

namespace qv {

/// The differences between each pixel's right and left neighbours and its lower and upper ones. They are not halved.
class GradientOperation final : public Operation<FloatMap, VectorMap> {
    void processBand(const FloatMap& src, VectorMap& dst) override {
        const auto neighbour = [&](int dx, int dy) {
            FloatMap view = src.view();
            view.setOrigin(src.xAxis.origin - dx, src.yAxis.origin - dy);
            return view;
        };
        const auto slope = [](float left, float right, float above, float below) {
            return Vec2{right - left, below - above};
        };
        transformBand(dst, slope, neighbour(-1, 0), neighbour(1, 0), neighbour(0, -1), neighbour(0, 1));
    }
};

}  // namespace qv
