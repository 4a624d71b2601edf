// Filters a map of levels along its rows and then down its columns, each with taps of its own.
#pragma once

#include <vector>

#include "imaging/operation.h"

namespace qv {

struct KernelTaps {
    /// An odd number that add up to 1, tap k for the pixel at offset k - radius; or none, which filters nothing.
    std::vector<float> taps;

    /// A Gaussian that falls to 2 / `peak` of its centre at distance `size`, integrated over each pixel.
    void setGaussian(float size, float peak);

    int radius() const { return int(taps.size()) / 2; }
    bool isSymmetric() const { return std::equal(taps.begin(), taps.begin() + radius(), taps.rbegin()); }
};

struct KernelPair {
    KernelTaps x, y;

    void setGaussian(float sizeX, float sizeY, float peak) {
        x.setGaussian(sizeX, peak);
        y.setGaussian(sizeY, peak);
    }
};

/// Both passes round to whole levels from 0 to 255. The destination may be the source.
class SeparableFilterStage final : public Operation<IntMap> {
public:
    explicit SeparableFilterStage(KernelPair kernels) : kernels_(std::move(kernels)) { setStageCount(0); }

    /// The stored pixels of `source` that filtering `region` reads.
    Rect reach(const Rect& region, const Map& source) const {
        return {source.xAxis.mapRange(region.x.widened(kernels_.x.radius())),
                source.yAxis.mapRange(region.y.widened(kernels_.y.radius()))};
    }

private:
    void start(const IntMap& src, IntMap& dst) override;

    KernelPair kernels_;
};

}  // namespace qv
