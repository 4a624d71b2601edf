/*
 * Weights a picture, or one fixed colour, by the levels of a matte and smears the result into
 * rays. `start` chains the runs: the weighted colours go into a map of their own, a radial or a
 * directional filter reads that map and writes the destination, and rays that stand alone are then
 * divided by their alpha in place. The map in between has to be complete before the filter starts,
 * since a ray gathers from many pixels.
 */
#include "plugins/stylise/shafts/shaft_stage.h"

#include "filters/matte_warp/directional_blur.h"
#include "imaging/fuzzy.h"
#include "plugins/stylise/shafts/radial_shafts.h"

namespace qv::shafts {
namespace {

Pixel8 weighted(Pixel8 colour, int level) { return fuzzyAnd(colour, Pixel8::filled(level), 255); }

class SourceByMatteOperation final : public CombineOperation<Map8, IntMap, Map8> {
    void processBand(const Map8& source, const IntMap& matte, Map8& dst) override {
        transformBand(
            dst, [](Pixel8 colour, int level) { return weighted(colour, level); }, source, matte);
    }
};

class ColourByMatteOperation final : public Operation<IntMap, Map8> {
public:
    explicit ColourByMatteOperation(Pixel8 colour) : colour_(colour) {}

private:
    void processBand(const IntMap& matte, Map8& dst) override {
        transformBand(
            dst, [colour = colour_](int level) { return weighted(colour, level); }, matte);
    }

    Pixel8 colour_;
};

// Alpha 128 with red 64 gives 16320 / 128 = 127.5, cut to 127. Where alpha is 0 the divisor is
// 255, which leaves the colours as they are.
class UnpremultiplyOperation final : public Operation<Map8> {
    void processBand(const Map8& src, Map8& dst) override {
        const auto divided = [](Pixel8 p) {
            // Floats divide several at a time, and for numbers this small truncate to the same quotient as ints.
            const auto alpha = float(p.alpha() != 0 ? p.alpha() : 255);
            const auto level = [&](int channel) { return toLevel(float(channel * 255) / alpha); };
            return Pixel8::fromInts(p.alpha(), level(p.red()), level(p.green()), level(p.blue()));
        };
        transformBand(dst, divided, src);
    }
};

}  // namespace

void ShaftStage::start(const Map8& source, const IntMap& matte, Map8& dst) {
    // All of it is filled: rays come into the region from anywhere.
    Map8 colours;
    // Without this map no run starts, and `dst` is not written here.
    if (!allocate(colours, dst)) return;
    if (settings_.colour)
        runStep(*this, colours.extent(), ColourByMatteOperation(*settings_.colour), matte, colours);
    else
        runStep(*this, colours.extent(), SourceByMatteOperation(), source, matte, colours);

    if (settings_.mode == ShaftMode::Radial)
        castRadialRays(colours, dst);
    else
        castDirectionalRays(colours, dst);

    if (settings_.standAlone) runStep(*this, UnpremultiplyOperation(), dst, dst);
}

// Length and bias are passed on as fractions, since the box of a radial ray grows with its
// distance from the centre.
void ShaftStage::castRadialRays(const Map8& colours, Map8& dst) const {
    RadialShaftOperation rays({.factor = settings_.highFiltering ? 2 : 1,
                               .centre = settings_.centre,
                               .length = settings_.radialLength,
                               .bias = settings_.bias});
    rays.setPixelAspect(scaleX());
    runStep(*this, rays, colours, dst);
}

void ShaftStage::castDirectionalRays(const Map8& colours, Map8& dst) const {
    const Vec2 vector = Vec2::fromAngle(-settings_.angle) * settings_.length;
    // The offset is in pixels although the bias is a fraction: a length of 50 and a bias of -0.5
    // give -25.
    Direction direction{.filtered = settings_.highFiltering, .lineOffset = settings_.bias * settings_.length};
    direction.set(vector.x, vector.y);
    runStep(*this, DirectionalBoxBlur(direction), colours, dst);
}

}  // namespace qv::shafts
