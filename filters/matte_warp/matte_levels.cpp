#include "filters/matte_warp/matte_levels.h"

namespace qv {

void MatteLevelsOperation::processBand(const Map8& src, IntMap& dst) {
    // The scale is rounded, so the product alone would leave `high` at 254 for one pair of levels in ten.
    const auto stretch = [low = float(low_), high = float(high_), scale = scale_](float value) {
        const int atHigh = low == high ? 0 : 255;
        return value == high ? atHigh : toLevel((value - low) * scale);
    };
    const auto fromAlpha = [=](Pixel8 p) { return stretch(float(p.alpha())); };
    const auto fromLuminance = [=](Pixel8 p) { return stretch(p.greyMean()); };
    if (channel_ == LevelsChannel::Alpha) return transformBand(dst, fromAlpha, src);

    // Unlike a pixel's, the edge colour's mean counts as a whole level.
    Map8 source = src.view();
    source.setEdgeColour(Pixel8::filled(toInt(src.edgeColour().greyMean())));
    transformBand(dst, fromLuminance, source);
}

}  // namespace qv
