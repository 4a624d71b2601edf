/*
 * Turns a layer into a map of light levels. The layer's pixels are first brought to the origin,
 * inverted if need be, and one run over them writes the levels, either through the matte processor
 * or as a plain stretch between the clip levels. A further run may dim these by the layer's own
 * colours, and only then does the map take over the layer's axes.
 */
#include "plugins/stylise/shafts/ray_source.h"

namespace qv::shafts {
namespace {

/// "Luminance Minus Alpha" dims the matte by the mean of alpha, red and green. Saved projects rely on that look.
class DimMatteOperation final : public CombineOperation<Map8, IntMap, IntMap> {
    // Blue takes no part, and both divisions truncate: level 200 on alpha 255, red 100 and green
    // 50 gives 405 / 3 = 135, then 27000 / 255 = 105.
    void processBand(const Map8& layer, const IntMap& matte, IntMap& dst) override {
        const auto dimmed = [](Pixel8 p, int level) { return level * ((p.alpha() + p.red() + p.green()) / 3) / 255; };
        transformBand(dst, dimmed, layer, matte);
    }
};

/// The layer with its pixels at their indices, inverted if the channel is.
Map8 storedPixels(Render& render, const Map8& layer, MatteChannel channel) {
    Map8 stored = isInverted(channel) ? render.convertMatte(layer, channel) : layer.view();
    stored.place(0, 0);
    return stored;
}

}  // namespace

IntMap makeRaySource(Render& render, const Map8& layer, const RaySourceSettings& settings) {
    const bool dimmed = settings.channel == RayChannel::LuminanceMinusAlpha;
    // The extra item has no counterpart in `MatteChannel`, so it is replaced before the cast,
    // which needs both enums in the same order.
    const MatteChannel takenFrom = dimmed ? MatteChannel::Luminance : MatteChannel(settings.channel);
    const Map8 stored = storedPixels(render, layer, takenFrom);
    IntMap matte;
    if (!render.allocate(matte, stored.writtenView())) return matte;

    const LevelsChannel channel = levelsChannelOf(takenFrom);
    const auto [low, high] = settings.clipPercent;
    if (settings.processing) {
        MatteProcessor processor({.processing = *settings.processing,
                                  .channel = channel,
                                  .clip = {low / 100, high / 100},
                                  .size = {settings.size, settings.size},
                                  .hardness = settings.hardness});
        render.runOver(matte.extent(), processor, stored, matte);
    } else {
        MatteLevelsOperation levels(channel, toInt(fromPercent(low * 255)), toInt(fromPercent(high * 255)));
        render.runOver(matte.extent(), levels, stored, matte);
    }
    if (dimmed) render.runOver(matte.extent(), DimMatteOperation(), stored, matte, matte);

    // Comes after the runs, which pair `stored` and `matte` at the origin.
    matte.copyAxes(layer);
    return matte;
}

}  // namespace qv::shafts
