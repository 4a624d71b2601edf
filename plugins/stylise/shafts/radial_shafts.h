// Spreads a picture outward from a centre, at a cost per pixel that does not depend on how far.
#pragma once

#include <vector>

#include "imaging/operation.h"
#include "plugins/stylise/shafts/ray_caster.h"

namespace qv::shafts {

/// Casts a ray to every point of the border, filters it with a box that widens outward, and draws it into the
/// destination. Both maps have one size and lie at the origin; beyond the colour map everything is 0.
///
/// Where rays meet, their order shows. So every band casts all of them, and draws only what falls into its rows.
class RadialShaftOperation final : public Operation<Map8> {
public:
    explicit RadialShaftOperation(const RadialShaftSettings& settings) : settings_(settings) {}

private:
    void start(const Map8& colours, Map8& dst) override;
    void processBand(const Map8& colours, Map8& dst) override;

    Interval balancedBand() const;
    Rect scaled(const Rect& area) const;

    RadialShaftSettings settings_;
    Point scaledCentre_{};
    std::vector<Point> targets_;
    std::vector<std::int64_t> workAbove_;  // for each row of the region, and for its end
};

}  // namespace qv::shafts
