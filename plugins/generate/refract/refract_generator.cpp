/*
 * Traces light through a rippled surface and colours the floor by how much of it lands on each
 * pixel. The heights are made first, in light_, and turned into slopes_; after that light_ is free
 * to collect the light. Two stages then run over the bands: the first surveys every packet of
 * rays, the second gathers and colours. The stages cannot be merged, because a band gathers from
 * the packets of all the region's rows, including those that other bands surveyed.
 */
#include "plugins/generate/refract/refract_generator.h"

#include "filters/blur_blend/gradient.h"
#include "imaging/copy.h"
#include "plugins/common/straight_colour.h"

namespace qv::refract {
namespace {

// Mixes in the range 0 to 1 and scales to 255 before straightening: 0.4 and 1 at t = 0.25 give
// 0.55, which becomes 140.25.
Pixel8 shade(const Pixel4f& background, const Pixel4f& foreground, float t, bool straight) {
    return Pixel8::clamped(straightenColour((background * (1 - t) + foreground * t) * 255, straight));
}

}  // namespace

void RefractGenerator::start(Map8& map) {
    // With no stages set, each early return below leaves no bands to process. The count is raised
    // only at the end, once the maps that the stages read exist.
    setStageCount(0);
    clampRegion();
    if (region().empty()) return;
    // Out of focus altogether, the floor gets no light.
    if (settings_.surface.amplitude == 0)
        return runStep(*this, FillGenerator<Map8>(shade(background_, foreground_, 0, settings_.straightColour)), map);

    Map frame(width(), height());
    frame.setEdgeModes(EdgeMode::Wrap, EdgeMode::Wrap);
    if (!allocate(light_, frame)) return;
    runStep(*this, frame.extent(), WaterSurface(settings_.surface), light_);

    // Rounded up, so that a partly filled packet ends the row: 100 columns need two packets, of 64
    // and 36.
    const int packetsPerRow = (columnRange().size() + batchSize - 1) / batchSize;
    if (!allocate(slopes_, frame) || !allocate(packets_, Map(packetsPerRow, height()))) return;
    runStep(*this, frame.extent(), GradientOperation(), light_, slopes_);
    setStageCount(StageCount);
}

void RefractGenerator::processBand(Map8& map) {
    if (threadBand().empty()) return;
    if (stageIndex() == Survey) return surveyPackets();
    gatherLight();
    colourLight(map);
}

// For columns 10 to 110, packet 1 would span 74 to 138 and is cut to 74 to 110.
Interval RefractGenerator::columnsOfPacket(int index) const {
    return Interval{0, batchSize}.shifted(columnRange().first + index * batchSize).clampedTo(columnRange());
}

void RefractGenerator::surveyPackets() {
    const PacketTracer tracer(slopes_, settings_.samples);
    std::uint32_t jitterState = 0;
    forEachRow([&](int y) {
        for (int i = 0; i < packets_.width(); ++i)
            *packets_.pixelAt(i, y) = tracer.survey(columnsOfPacket(i), y, jitterState);
    });
}

// Every band walks all rows of the region, as a bent ray may land far from its start, but adds
// only to its own rows. No two bands thus write the same cell, and no locking is needed.
void RefractGenerator::gatherLight() {
    // The rows still hold the heights. They are cleared over the full width, not just the region's
    // columns, because wrapped light can land in any column.
    forEachRow([&](int y) { std::fill_n(light_.pixelAt(0, y), width(), 0.0f); });

    const PacketTracer tracer(slopes_, settings_.samples);
    const Interval ownRows = threadBand();
    Splatter floor(light_, ownRows);
    for (int y = region().y.first; y < region().y.end; ++y) {
        bool traced = false;
        for (int i = 0; i < packets_.width(); ++i) {
            const LightPacket& packet = *packets_.pixelAt(i, y);
            if (!packet.mayReach(ownRows, height())) continue;
            tracer.trace(packet, columnsOfPacket(i), y, floor);
            traced = true;
        }
        if (traced && poll()) return;
    }
}

void RefractGenerator::colourLight(Map8& map) const {
    const auto colour = [background = background_, foreground = foreground_, brightness = settings_.brightness,
                         straight = settings_.straightColour](float light) {
        return shade(background, foreground, std::min(brightness * light, 1.0f), straight);
    };
    transformBand(map, colour, light_);
}

}  // namespace qv::refract
