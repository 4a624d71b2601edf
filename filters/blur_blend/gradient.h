// The slopes of a height field.
#pragma once

#include <functional>

#include "imaging/operation.h"

namespace qv {

/// The band loop for work on slopes: `dst` gets `f` of the differences between each pixel's right and left neighbours
/// and its lower and upper ones. They are not halved.
template <class T, class F>
void transformSlopes(const ProcessState& run, PixelMap<T>& dst, F f, const FloatMap& heights) {
    const auto ofNeighbours = [f](float left, float right, float above, float below) {
        return f(Vec2{right - left, below - above});
    };
    run.transformBand(dst, ofNeighbours, heights.viewAhead(-1, 0), heights.viewAhead(1, 0), heights.viewAhead(0, -1),
                      heights.viewAhead(0, 1));
}

class GradientOperation final : public Operation<FloatMap, VectorMap> {
    void processBand(const FloatMap& src, VectorMap& dst) override {
        transformSlopes(*this, dst, std::identity(), src);
    }
};

}  // namespace qv
