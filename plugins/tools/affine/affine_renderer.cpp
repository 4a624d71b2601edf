/*
 * Draws a picture through one matrix by tracing each output pixel's centre back to the source and
 * sampling there. `start` decides once whether a pyramid is needed, and every band then follows
 * from whether `mip_` was filled.
 */
#include "plugins/tools/affine/affine_renderer.h"

#include "filters/matte_warp/transform_levels.h"

namespace qv::affine {

// A turn by 45 degrees at full size gives 0.71 + 0.71, about 1.41; a plain reduction to half gives
// 2.
float AffineRenderer::footprint() const {
    const auto& m = matrix_.m;
    return std::max(std::abs(m[0][0]) + std::abs(m[1][0]), std::abs(m[0][1]) + std::abs(m[1][1]));
}

void AffineRenderer::start(const Map8& source, Map8& /*output*/) {
    // Unless the picture is reduced, a pyramid would only be asked for bilinear reads of the source itself.
    if (filter_.mode == FilterMode::Mip && footprint() * filter_.footprintScale > 1)
        mip_.emplace(source, abort).footprintScale = filter_.footprintScale;
}

// Mip mode without a pyramid ends up in the bilinear branch.
void AffineRenderer::processBand(const Map8& source, Map8& output) {
    if (mip_)
        renderMip(output);
    else if (filter_.mode == FilterMode::Nearest)
        renderNearest(source, output);
    else
        renderBilinear(source, output);
}

template <class Sample>
void AffineRenderer::renderRows(Map8& output, Sample sample) const {
    const Interval columns = columnRange();
    // One buffer serves all rows of the band.
    PointRow centres(columns.size());
    forEachRow([&](int y) {
        // Pixel centres lie at halves.
        traceRow(matrix_, {float(columns.first) + 0.5f, float(y) + 0.5f}, centres);
        sample(centres.points(), output.pixelAt(columns.first, y));
    });
}

void AffineRenderer::renderNearest(const Map8& source, Map8& output) const {
    renderRows(output, [&](Points centres, Pixel8* row) { sampleNearest(source, centres, row); });
}

void AffineRenderer::renderBilinear(const Map8& source, Map8& output) const {
    renderRows(output, [&](Points centres, Pixel8* row) { sampleBilinear(source, centres, row); });
}

// The footprint goes in unscaled, as the pyramid already has the scale from `start`.
void AffineRenderer::renderMip(Map8& output) const {
    renderRows(output, [&](Points centres, Pixel8* row) { mip_->sample(centres, footprint(), row); });
}

}  // namespace qv::affine
