// Measures the mean colour of a box of pixels.
#pragma once

#include <array>
#include <vector>

#include "imaging/operation.h"

namespace qv::steady {

/// Red, green and blue, from 0 to 1.
using MeanColour = std::array<float, 3>;

/// Reads the box through the source's edge modes, wherever it lies, and writes nothing to the destination.
class BoxStatistics final : public Operation<Map8> {
public:
    /// The box reaches half its size, rounded down, to either side of the pixel at `centre`.
    BoxStatistics(Point centre, int width, int height);

    /// Of the last run.
    const MeanColour& mean() const { return mean_; }

private:
    /// Whole numbers, so that the mean does not depend on how the rows were shared out.
    using Sums = std::array<std::int64_t, 3>;

    void start(const Map8& src, Map8& dst) override;
    void processBand(const Map8& src, Map8& dst) override;
    void finish(const Map8& src, Map8& dst) override;

    std::int64_t pixelCount() const { return std::int64_t{box_.x.size()} * box_.y.size(); }

    Rect box_;
    std::vector<Sums> bandSums_;
    MeanColour mean_{};
};

}  // namespace qv::steady
