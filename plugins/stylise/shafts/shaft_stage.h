// Turns a picture and the matte of where light comes from into rays.
#pragma once

#include <optional>

#include "imaging/operation.h"

namespace qv::shafts {

enum class ShaftMode { Radial, Directional };

struct ShaftSettings {
    ShaftMode mode = ShaftMode::Radial;
    /// Without one, the rays take the picture's colours.
    std::optional<Pixel8> colour;
    bool highFiltering = false;
    /// Moves the light along the rays, by this fraction of their length.
    float bias = 0;

    Vec2 centre{};
    float radialLength = 0;  ///< a fraction of the distance from the centre

    float angle = 0;   ///< of directional rays, in radians
    float length = 0;  ///< in pixels

    /// Rays come out premultiplied, which is what blending needs. Rays that stand alone are divided by their alpha.
    bool standAlone = false;
};

/// A chain of other runs, with no stage of its own. Run as (source, matte, destination).
class ShaftStage final : public CombineOperation<Map8, IntMap, Map8> {
public:
    explicit ShaftStage(const ShaftSettings& settings) : settings_(settings) { setStageCount(0); }

private:
    void start(const Map8& source, const IntMap& matte, Map8& dst) override;

    void castRadialRays(const Map8& colours, Map8& dst) const;
    void castDirectionalRays(const Map8& colours, Map8& dst) const;

    ShaftSettings settings_;
};

}  // namespace qv::shafts
