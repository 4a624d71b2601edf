/*
 * Lays out a row of lattice points at their undisplaced positions, reads the matte's strength for
 * each, and lets the field move them in place. The row number and interval of the last call are
 * kept, so that a later one can compute just the missing ends.
 */
#include "filters/matte_warp/warp_row.h"

#include "imaging/simd.h"

namespace qv {

WarpRow::WarpRow(const WarpField& field, const Map8& matte, Lattice lattice, Interval columns, bool lit)
    : field_(field), matte_(matte), lattice_(lattice), x0_(columns.first), points_(columns.size()) {
    if (matte.hasPixels()) {
        mattePixels_.resize(columns.size());
        strengths_.resize(columns.size());
    }
    if (lit) normalX_ = normalY_ = normalZ_ = std::vector<float>(columns.size());
}

void WarpRow::init(int y, Interval run) {
    fillRun(y, run);
    cachedY_ = y;
    cached_ = run;
}

void WarpRow::extend(int y, Interval run) {
    if (y != cachedY_) return init(y, run);
    // With 10 to 20 cached, a run from 8 to 23 fills 8 to 10 and 20 to 23.
    const Interval kept = cached_.clampedTo(run);
    fillRun(y, {run.first, kept.first});
    fillRun(y, {kept.end, run.end});
    cached_ = run;
}

void WarpRow::fillRun(int y, Interval run) {
    if (run.empty()) return;
    const WarpRun points{from(points_.x, run.first), from(points_.y, run.first), run.size(), strengths(run.first),
                         normals(run.first)};
    simd::dispatch([points, y, first = run.first, inset = lattice_ == Lattice::Centres ? 0.5f : 0] {
        for (int i = 0; i < points.count; ++i) points.x[i] = float(first + i) + inset;
        std::fill_n(points.y, points.count, float(y) + inset);
        // Leaves only the lambda: an unlit row still gets its strengths and its displacement
        // below.
        if (!points.normals.x) return;
        std::fill_n(points.normals.x, points.count, 0.0f);
        std::fill_n(points.normals.y, points.count, 0.0f);
        std::fill_n(points.normals.z, points.count, 1.0f);
    });
    if (points.strength) readStrengths(y, run);
    // Must come last: the field reads the strengths and overwrites the positions laid out above.
    field_.displaceRun(points);
}

void WarpRow::readStrengths(int y, Interval run) {
    const std::span pixels(mattePixels_.data(), run.size());
    if (lattice_ == Lattice::Centres) {
        matte_.readRow(run.first, y, pixels);
    } else {
        // A corner belongs to the pixel whose square it closes; on the frame's left and top, to the one it opens.
        const int row = std::max(y - 1, 0);
        // Corner (5, 3) takes matte pixel (4, 2). In corner column 0 this reads column -1, which
        // the next line replaces with pixel 0.
        matte_.readRow(run.first - 1, row, pixels);
        if (run.first == 0) pixels[0] = matte_.pixelOrEdge(0, row);
    }
    simd::dispatch([pixels, out = from(strengths_, run.first)] {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The division rounds down, so a colour sum of 2 already counts as black and gives a
            // strength of exactly 0.
            const int grey = pixels[i].colourSum() / 3;
            out[i] = float(grey) * oneOver255;
        }
    });
}

}  // namespace qv
