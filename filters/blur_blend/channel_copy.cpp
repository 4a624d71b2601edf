/*
 * Band loops that rewrite some bytes of each destination pixel, reading the destination back as a
 * second source to keep the others, or spread a clamped map value over all four.
 */
#include "filters/blur_blend/channel_copy.h"

namespace qv {

void MaskedCopyOperation::processBand(const Map8& src, Map8& dst) {
    transformBand(
        dst, [mask = mask_](Pixel8 from, Pixel8 to) { return to.merged(from, mask); }, src, dst.writtenView());
}

void SetAlphaGenerator::processBand(Map8& map) {
    transformBand(
        map, [alpha = alpha_](Pixel8 p) { return p.withAlpha(alpha); }, map.writtenView());
}

void MapToArgbOperation::processBand(const IntMap& src, Map8& dst) {
    const auto grey = [](int value) { return Pixel8::filled(clampInt(value, 0, 255)); };
    if (alpha_ == Alpha::FromValue) return transformBand(dst, grey, src);

    const Interval columns = columnRange();
    forEachRow([&](int y) {
        for (int x = columns.first; x < columns.end;) {
            const PixelRun<int> run = src.rowSpan(x, y);
            const int count = std::min(run.count, columns.end - x);
            Pixel8* out = dst.pixelAt(x, y);
            // Beyond the source `run.pixels` is null, and the edge colour keeps its grey as alpha:
            // an edge of 0 stays transparent, while a stored 0 becomes opaque black.
            for (int i = 0; i < count; ++i)
                out[i] = run.pixels ? grey(run.pixels[i * run.step]).withAlpha(255) : grey(src.edgeColour());
            x += count;
        }
    });
}

}  // namespace qv
