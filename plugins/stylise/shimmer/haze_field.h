// The haze: how far hot air displaces each pixel.
//
// It is the slope of a landscape of hills and hollows. These start as random impulses, the same in every frame, which
// travel along straight lines and are blurred to the size of a wavelength. Finer octaves are laid over the first.
#pragma once

#include "imaging/operation.h"

namespace qv::shimmer {

/// Lengths are in pixels at full resolution, speeds in such pixels a frame.
struct HazeSettings {
    float wavelength = 0;     ///< of the first octave
    Vec2 aspect = Vec2::one;  ///< factors on the wavelength
    int layers = 1;           ///< octaves
    int waveCount = 0;        ///< impulses of the first octave
    float speed = 0;
    float angle = 0;  ///< of the drift, in radians
    float franticness = 0;
    float time = 0;  ///< in frames
    float downsample = 1;
    std::uint32_t seed = 0;
};

/// Fills a whole map that lies at the origin. The result tiles. A chain of other runs, with no stage of its own.
class HazeGenerator final : public Generator<VectorMap> {
public:
    explicit HazeGenerator(const HazeSettings& settings) : settings_(settings) { setStageCount(0); }

private:
    void start(VectorMap& field) override;

    HazeSettings settings_;
};

}  // namespace qv::shimmer
