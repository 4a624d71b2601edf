// One row of the points that a warp displaces, with the matte's strength and the surface's normal at each.
#pragma once

#include "filters/matte_warp/sample_runs.h"
#include "filters/matte_warp/warp_field.h"
#include "imaging/pixel_map.h"

namespace qv {

/// Point (x, y) is the centre of pixel (x, y), or its top left corner.
enum class Lattice { Centres, Corners };

/// Remembers what it holds, so that the lower corners of one row of pixels serve as the upper corners of the next.
class WarpRow {
public:
    /// With room for the points of `columns`. `matte` may have no pixels.
    WarpRow(const WarpField& field, const Map8& matte, Lattice lattice, Interval columns, bool lit);

    /// Computes these points of row `y`, and forgets all others.
    void init(int y, Interval run);
    /// The same, but it keeps those that it has.
    void extend(int y, Interval run);

    Points points(Interval run) const { return points_.points(run.first - x0_, run.size()); }
    /// From column `x` on. Null without a matte.
    const float* strengths(int x) const { return from(strengths_, x); }
    /// From column `x` on. Null unless lit.
    Normals normals(int x) { return {from(normalX_, x), from(normalY_, x), from(normalZ_, x)}; }

private:
    void fillRun(int y, Interval run);
    void readStrengths(int y, Interval run);

    template <class Values>
    auto from(Values& values, int x) const -> decltype(values.data()) {
        return values.empty() ? nullptr : values.data() + (x - x0_);
    }

    const WarpField& field_;
    const Map8& matte_;
    Lattice lattice_;
    int x0_;
    PointRow points_;
    std::vector<Pixel8> mattePixels_;
    std::vector<float> strengths_, normalX_, normalY_, normalZ_;
    int cachedY_ = 0;
    Interval cached_;
};

}  // namespace qv
