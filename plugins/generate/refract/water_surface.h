// The rippled surface: octaves of random splats, each blurred together with all before it.
#pragma once

#include "filters/blur_blend/float_box_blur.h"

namespace qv::refract {

struct SurfaceSettings {
    float size;       ///< the radius of the first octave's splats at full resolution
    int octaves;      ///< fewer are drawn once their splats would be smaller than a pixel
    float amplitude;  ///< halved for each of `octaves`
    float drift;      ///< how far the splats have moved, at full resolution
    float scale;      ///< from full resolution to that of the map
    std::uint32_t seed;
};

/// Fills all of a map that lies at the origin and wraps both ways. Every frame starts from the seed, so that each splat
/// keeps its home and its course.
class WaterSurface final : public Generator<FloatMap> {
public:
    explicit WaterSurface(const SurfaceSettings& settings) : settings_(settings) { setStageCount(0); }

private:
    void start(FloatMap& heights) override;

    /// `count` is a whole number, which may be in the billions.
    void addOctave(FloatMap& heights, double count, float weight);
    void addSplats(FloatMap& heights, int count, float weight);
    Vec2 nextSplat();
    void blur(FloatMap& heights, float radius);

    SurfaceSettings settings_;
    std::uint32_t randomState_ = 0;
    FloatBoxBlur blur_;
};

}  // namespace qv::refract
