// The star that every highlight becomes: anti-aliased spokes that fade along a Gaussian.
#pragma once

#include <vector>

#include "imaging/operation.h"

namespace qv::sparkle {

struct StarShape {
    float radius = 30;   ///< the length of a spoke in vertical pixels, before scaling
    float rotation = 0;  ///< in radians; at 0 the first spoke points down
    int spokeCount = 6;
    Vec2 spokeScale = {1, 1};
};

/// How many pixels from its centre the star can touch.
Point starReach(const StarShape& shape, float pixelAspect);
/// Counted from the centre.
std::vector<Vec2> spokeEnds(const StarShape& shape, float pixelAspect);

/// Draws spokes from the middle pixel of a map that spans their reach, the same into all four channels.
///
/// The spokes are laid out as if from `centre` of a larger map, the middle of the transform's window: the rounding of
/// a sample's place depends on how far it lies from 0.
class SpokeGenerator final : public Generator<Map8> {
public:
    SpokeGenerator(std::vector<Vec2> ends, Point centre) : ends_(std::move(ends)), centre_(centre) { setStageCount(0); }

    /// The sum of the levels that were drawn.
    float weight() const { return float(weight_); }

private:
    /// The shares of a sample that may go to its neighbours before and after it, along x or y.
    struct Sides {
        float before = 1, after = 1;
    };

    void start(Map8& map) override;
    void drawSpoke(Vec2 start, Vec2 end, Map8& map);
    void splatPoint(Vec2 position, Map8& map, float value, Sides alongX, Sides alongY);

    std::vector<Vec2> ends_;
    Point centre_;
    std::int64_t weight_ = 0;
};

}  // namespace qv::sparkle
