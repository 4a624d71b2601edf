/*
 * Walks the rows of a band and splits each into a displaced run and the columns on either side,
 * which are copied straight from the source. A helper made anew for each band renders the run, so
 * its scratch rows are not shared between bands. It has the field place the points, samples the
 * source there, lights the result, and last puts back source pixels where the matte is black. With
 * mip filtering it works on pixel corners instead of centres.
 */
#include "filters/matte_warp/warp_renderer.h"

#include "filters/matte_warp/warp_row.h"

namespace qv {
namespace {

/// Renders displaced runs of pixels for one band.
class RunRenderer {
public:
    RunRenderer(const WarpField& field, const std::optional<LightingParams>& lighting, const FilteredSampler& source,
                const Map8& matte, Interval columns)
        : lighting_(lighting),
          source_(source),
          matted_(matte.hasPixels()),
          rows_{newRow(field, matte, columns), newRow(field, matte, columns)},
          colours_(lighting ? columns.size() : 0),
          unwarped_(matted_ ? columns.size() : 0) {}

    void render(int y, Interval run, Pixel8* out) {
        if (byArea())
            renderAreas(y, run, out);
        else
            renderPoints(y, run, out);
    }

private:
    bool byArea() const { return source_.mode() == FilterMode::Mip; }

    WarpRow newRow(const WarpField& field, const Map8& matte, Interval columns) const {
        return {field, matte, byArea() ? Lattice::Corners : Lattice::Centres, cornersOf(columns), bool(lighting_)};
    }
    // Three pixels from column 10 on have four corners, 10 to 13, so the end moves on by one.
    static Interval cornersOf(Interval pixels) { return {pixels.first, pixels.end + 1}; }

    void renderPoints(int y, Interval run, Pixel8* out) {
        WarpRow& centres = rows_[0];
        centres.init(y, run);
        source_.sample(centres.points(run), target(out));
        light(centres.normals(run.first), out, run.size());
        restoreMasked(y, run, out, [strength = centres.strengths(run.first)](int i) { return strength[i]; });
    }

    void renderAreas(int y, Interval run, Pixel8* out) {
        // The two rows swap roles by parity: for y = 5 the lower corners go to rows_[0], which for
        // y = 6 is the upper row and already holds them. Only the columns that row 5 did not cover
        // are then computed.
        WarpRow &upper = rows_[y & 1], &lower = rows_[(y + 1) & 1];
        const Interval corners = cornersOf(run);
        upper.extend(y, corners);
        lower.init(y + 1, corners);
        source_.mip().sample(Footprints::between(upper.points(corners), lower.points(corners)), target(out));
        // A pixel is lit by the normal at its bottom right corner, hence the lower row and the
        // step of one column.
        light(lower.normals(run.first + 1), out, run.size());
        // Strengths are never negative, so the sum is 0 only if all four corners are black.
        restoreMasked(y, run, out, [above = upper.strengths(run.first), below = lower.strengths(run.first)](int i) {
            return above[i] + above[i + 1] + below[i] + below[i + 1];
        });
    }

    SampleTarget target(Pixel8* out) { return lighting_ ? SampleTarget(colours_) : SampleTarget(out); }

    void light(Normals normals, Pixel8* out, int count) const {
        if (lighting_) addLighting(*lighting_, colours_, normals, out, count);
    }

    /// Where the matte is black, a pixel is the source's own: neither filtered nor lit.
    template <class Strength>
    void restoreMasked(int y, Interval run, Pixel8* out, Strength strengthAt) {
        if (!matted_) return;
        source_.source().readRow(run.first, y, std::span(unwarped_).first(run.size()));
        simd::dispatch([out, strengthAt, own = unwarped_.data(), count = run.size()] {
            for (int i = 0, end = count; i < end; ++i) out[i] = out[i].merged(own[i], strengthAt(i) == 0 ? ~0u : 0u);
        });
    }

    // newRow reads lighting_ and source_ while rows_ is being initialised, so both must stay
    // declared before it.
    const std::optional<LightingParams>& lighting_;
    const FilteredSampler& source_;
    bool matted_;
    WarpRow rows_[2];
    ColourRow colours_;
    std::vector<Pixel8> unwarped_;
};

}  // namespace

Interval WarpRenderer::displacedColumns(int y) const {
    const Bounds bounds = field_.bounds();
    const Range span = float(y) < bounds.yMin || float(y) > bounds.yMax ? Range::zero : field_.rowSpan(y);
    // Rounds outwards: a span from 2.3 to 7.1 gives 2 to 8, end excluded, so that partly covered
    // pixels are rendered too. The limit comes first, because a float beyond the range of int has
    // no defined conversion.
    const Interval touched{floorToInt(limitCoordinate(span.min)), ceilToInt(limitCoordinate(span.max))};
    return touched.clampedTo(columnRange());
}

void WarpRenderer::renderBand(Map8& output, const FilteredSampler& source, const Map8& matte) const {
    const Interval columns = columnRange();
    RunRenderer runs(field_, lighting_, source, matte, columns);
    forEachRow([&](int y) {
        const Interval displaced = displacedColumns(y);
        copySourceRun(output, source.source(), {columns.first, displaced.first}, y);
        if (!displaced.empty()) runs.render(y, displaced, output.pixelAt(displaced.first, y));
        copySourceRun(output, source.source(), {displaced.end, columns.end}, y);
    });
}

}  // namespace qv
