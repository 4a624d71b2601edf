/*
 * Shares the drawing of the rays among threads. First, start lists the targets on the finer grid
 * and counts, with at most 100 trial rays, how much work lies above each row. Each processBand
 * then takes the rows that hold its share of that work and goes through all targets in the same
 * order, clipped to those rows.
 */
#include "plugins/stylise/shafts/radial_shafts.h"

#include <numeric>

namespace qv::shafts {
namespace {

/// Anticlockwise from the bottom-left corner, and back to it.
std::vector<Point> borderOf(int width, int height) {
    std::vector<Point> border;
    border.reserve(2 * std::size_t(width + height));
    // A 3 by 2 border runs (0,1) (1,1) (2,1), (2,0), (1,0) (0,0), (0,1).
    for (int x = 0; x < width; ++x) border.push_back({x, height - 1});
    for (int y = height - 2; y >= 0; --y) border.push_back({width - 1, y});
    for (int x = width - 2; x >= 0; --x) border.push_back({x, 0});
    for (int y = 1; y < height; ++y) border.push_back({0, y});
    return border;
}

}  // namespace

Rect RadialShaftOperation::scaled(const Rect& area) const {
    const int factor = settings_.factor;
    return {{factor * area.x.first, factor * area.x.end}, {factor * area.y.first, factor * area.y.end}};
}

void RadialShaftOperation::start(const Map8& /*colours*/, Map8& /*dst*/) {
    const int factor = settings_.factor;
    const Vec2 centre = settings_.centre * float(factor);
    scaledCentre_ = {floorToInt(centre.x + 0.5f), floorToInt(centre.y + 0.5f)};
    targets_ = borderOf(factor * width(), factor * height());

    // Rays crowd near the centre, so equal bands would not be equal work. A sparse trial finds where it lies.
    const std::size_t sparseness = targets_.size() / 100 + 1;
    workAbove_.assign(region().y.size() + 1, 0);
    for (std::size_t i = 0; i < targets_.size(); i += sparseness) {
        const Ray ray(scaledCentre_, targets_[i]);
        const Interval steps = ray.clipRay(scaled(region()));
        if (steps.empty()) continue;
        auto rows = ray.rowsFrom<4>(steps.first);
        // Every fourth step is counted, one entry below its own row: in a region from row 10, row
        // 12 adds to entry 3. After the summing, counts 0, 2, 0, 6 become 0, 2, 2, 8, the work
        // above each row. Clipping to the region keeps the index in range.
        for (int k = steps.first; k < steps.end; k += 4) ++workAbove_[rows.next()[0] / factor - region().y.first + 1];
    }
    std::partial_sum(workAbove_.begin(), workAbove_.end(), workAbove_.begin());
}

Interval RadialShaftOperation::balancedBand() const {
    constexpr int whole = 1 << 20;
    const auto rowAt = [&](int part) {
        // Searching for the end would stop at the last counted work, and the rows below it would
        // belong to no band. With sums 0, 2, 2, 8, half the work is 4, which is first reached at
        // entry 3.
        if (part == whole) return region().y.end;
        const auto row = std::lower_bound(workAbove_.begin(), workAbove_.end(), workAbove_.back() * part / whole);
        return region().y.first + int(row - workAbove_.begin());
    };
    const Interval share = threadShare({0, whole});
    return {rowAt(share.first), rowAt(share.end)};
}

void RadialShaftOperation::processBand(const Map8& colours, Map8& dst) {
    const Rect band{columnRange(), balancedBand()};
    if (band.empty()) return;
    // Pixels that no ray reaches must be black, and on the finer grid a ray is averaged with
    // whatever is not black, so old contents would show through.
    for (int y = band.y.first; y < band.y.end; ++y) std::fill_n(dst.pixelAt(band.x.first, y), band.x.size(), Pixel8{});

    // One caster serves the whole band, because it reuses the boxes of one ray for the next.
    RayCaster caster(settings_, scaledCentre_, scaleY(), colours, dst);
    for (const Point target : targets_) {
        const Ray ray(scaledCentre_, target);
        const Interval steps = ray.clipRay(scaled(band));
        if (steps.empty()) continue;
        if (poll()) return;
        caster.castRay(ray, steps);
    }
}

}  // namespace qv::shafts
