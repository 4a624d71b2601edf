// Shows the source through the haze, as strongly as a matte allows.
#pragma once

#include "filters/matte_warp/filtered_sampler.h"
#include "plugins/stylise/shimmer/haze_field.h"

namespace qv::shimmer {

/// Whether the matte is read at the pixel itself, or is seen through the haze too.
enum class MatteProcessing { Undistorted, Distorted };

struct ShimmerSettings {
    HazeSettings haze;
    float displacement = 1;  ///< a factor on the haze
    FilterSettings filter;
    MatteProcessing matteProcessing = MatteProcessing::Undistorted;
};

/// The destination lies at the origin.
class ShimmerOperation final : public Operation<Map8> {
public:
    /// The matte's brightness scales the displacement; a matte without pixels is none.
    ShimmerOperation(const ShimmerSettings& settings, const Map8& matte) : settings_(settings), matte_(matte.view()) {}

private:
    void start(const Map8& src, Map8& dst) override;
    void processBand(const Map8& src, Map8& dst) override;
    void finish(const Map8& src, Map8& dst) override;

    void processBandBilinear(Map8& dst) const;
    void processBandMip(Map8& dst) const;
    template <class Read>
    void renderRows(Map8& dst, Read read) const;

    ShimmerSettings settings_;
    Map8 matte_;

    // From `start` to `finish`.
    VectorMap haze_;
    std::optional<FilteredSampler> source_;
    std::optional<FilteredSampler> distortedMatte_;
};

}  // namespace qv::shimmer
