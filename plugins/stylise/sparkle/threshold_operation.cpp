/*
 * Blacks out the colours that are too dark and, by a separate test, clears an alpha that is too
 * low. The same pass over the rows finds out whether the picture is opaque, which the caller may
 * ask once the run is over.
 */
#include "plugins/stylise/sparkle/threshold_operation.h"

namespace qv::sparkle {
namespace {

Pixel8 highlightOf(Pixel8 p, Threshold threshold) {
    // Comparing sums avoids a division: at level 229 the colours must add up to 687.
    const int cover = p.colourSum() < 3 * threshold.level ? 0 : threshold.maskThroughAlpha ? p.alpha() : 255;
    // The largest product, 255 * 255 = 65025, still fits 16 bits.
    const auto covered = [=](int channel) { return int(std::uint16_t(channel * cover) / 255u); };
    return Pixel8::fromInts(p.alpha() < threshold.level ? 0 : p.alpha(), covered(p.red()), covered(p.green()),
                            covered(p.blue()));
}

bool isOpaque(std::span<const Pixel8> pixels) {
    Pixel8 common = Pixel8::filled(255);
    for (const Pixel8 p : pixels) common.word &= p.word;
    return common.alpha() == 255;
}

}  // namespace

void ThresholdOperation::processBand(const Map8& src, Map8& dst) {
    // Unlike a pixel, the edge colour is masked by what the threshold leaves of its alpha.
    Map8 source = src.view();
    source.setEdgeColour(src.edgeColour().withAlpha(highlightOf(src.edgeColour(), threshold_).alpha()));
    RowReader reader(source, columnRange());
    const auto highlight = [threshold = threshold_](Pixel8 p) { return highlightOf(p, threshold); };

    forEachRow([&](int y) {
        const std::span<Pixel8> row = dst.row(columnRange(), y);
        transformRow(row, highlight, reader.row(y));
        // Bands share this flag, but it only ever goes from true to false, so their order does not
        // matter.
        if (opaque_ && !isOpaque(row)) opaque_ = false;
    });
}

}  // namespace qv::sparkle
