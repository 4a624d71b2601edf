// Caustics: light falls straight down through a rippled surface, and the floor is bright where the bent rays crowd.
#pragma once

#include "plugins/generate/refract/light_packets.h"
#include "plugins/generate/refract/water_surface.h"

namespace qv::refract {

struct RefractSettings {
    SurfaceSettings surface;
    int samples;       ///< rays along each side of a pixel
    float brightness;  ///< how much of the foreground colour the light of one pixel is worth
    bool straightColour;
};

/// Only the region's pixels send light, and the jitter of their rays starts anew in each band.
class RefractGenerator final : public Generator<Map8> {
public:
    explicit RefractGenerator(const RefractSettings& settings) : settings_(settings) {}

    void setBackgroundColour(Pixel8 colour) { background_ = Pixel4f::fromPixel8(colour) / 255; }
    void setForegroundColour(Pixel8 colour) { foreground_ = Pixel4f::fromPixel8(colour) / 255; }

private:
    enum Stage { Survey, Gather, StageCount };

    void start(Map8& map) override;
    void processBand(Map8& map) override;

    Interval columnsOfPacket(int index) const;
    void surveyPackets();
    void gatherLight();
    void colourLight(Map8& map) const;

    RefractSettings settings_;
    Pixel4f background_{}, foreground_{};

    FloatMap light_;  ///< holds the heights until the slopes are made
    VectorMap slopes_;
    PixelMap<LightPacket> packets_;  ///< a row for each row of the map
};

}  // namespace qv::refract
