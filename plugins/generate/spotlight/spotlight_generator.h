// Photographs a `LightCone` with a pinhole camera, and colours what it sees.
#pragma once

#include <span>

#include "filters/matte_warp/filter_mode.h"
#include "imaging/operation.h"
#include "plugins/generate/spotlight/light_cone.h"

namespace qv::spotlight {

/// Lengths are in pixels; angles and factors are those of a `Lamp`.
struct SpotlightSettings {
    Vec2 position;  ///< from the centre of the frame
    float azimuth;
    float elevation;
    float halfAngle;
    float radius;
    float softness;
    float strength;
    bool showsDisc;
    FilterLevel filtering;  ///< 1, 4 or 9 rays a pixel
    bool straightColour;
};

class SpotlightGenerator final : public Generator<Map8> {
public:
    explicit SpotlightGenerator(const SpotlightSettings& settings) : settings_(settings) {}

    // Only light has alpha, so that of these colours is not used.
    void setBackgroundColour(Pixel8 colour) { background_ = Pixel4f::fromPixel8(colour.withAlpha(0)); }
    /// Bright light has the beam's colour, faint light the corona's.
    void setBeamColour(Pixel8 colour) { beam_ = Pixel4f::fromPixel8(colour.withAlpha(255)); }
    void setCoronaColour(Pixel8 colour) { corona_ = Pixel4f::fromPixel8(colour.withAlpha(255)); }

private:
    void start(Map8& map) override;
    void processBand(Map8& map) override;

    void renderRows(Map8& map) const;
    void renderRowsFiltered(Map8& map, int raysPerSide) const;

    /// The light of the rays through points of row `y` (moved down by `offsetY`): `perPixel` points a pixel from
    /// pixel `firstX` on, `step` apart. All of `light` is filled, whose size is a whole number of vectors.
    void shade(std::span<float> light, int firstX, int perPixel, float step, int y, float offsetY) const;
    /// `seed` picks the ray's dither, so that it does not depend on the bands.
    Pixel4f lightColour(float intensity, std::uint32_t seed) const;

    SpotlightSettings settings_;
    Pixel4f background_{}, beam_{}, corona_{};

    LightCone cone_;
    Point centre_{};
    float focalLength_ = 0;
};

}  // namespace qv::spotlight
