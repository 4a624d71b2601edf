#include "plugins/generate/refract/splatter.h"

namespace qv::refract {
namespace {

/// The upper left of each point's four cells, and what each of the four gets.
struct Footprints {
    int column[batchSize], row[batchSize];
    float upperLeft[batchSize], upperRight[batchSize], lowerLeft[batchSize], lowerRight[batchSize];
};

Footprints footprintsOf(const PointBatch& points, float amount) {
    Footprints prints;
    simd::dispatch([&](auto lanes) {
        using Floats = simd::Floats<lanes>;
        // Returns the fractions.
        const auto split = [](const float* coordinates, int* wholes) {
            const Floats limited = simd::clamp(simd::load<Floats>(coordinates), -0x1p30f, 0x1p30f);
            const auto whole = simd::floorToInt(limited);
            simd::store(wholes, whole);
            return limited - simd::convert<float>(whole);
        };
        for (int i = 0; i < batchSize; i += lanes) {
            const Floats fx = split(points.x + i, prints.column + i);
            const Floats fy = split(points.y + i, prints.row + i);
            simd::store(prints.upperLeft + i, (1 - fx) * (1 - fy) * amount);
            simd::store(prints.upperRight + i, fx * (1 - fy) * amount);
            simd::store(prints.lowerLeft + i, (1 - fx) * fy * amount);
            simd::store(prints.lowerRight + i, fx * fy * amount);
        }
    });
    return prints;
}

}  // namespace

void Splatter::add(const PointBatch& points, int count, float amount) {
    const Footprints prints = footprintsOf(points, amount);

    // Nearly all points have their four cells in one square, and need no wrapping.
    const Rect squares{{0, map_.width() - 1}, {rows_.first, rows_.end - 1}};
    float* const cells = map_.pixelAddress(0, 0);
    const std::ptrdiff_t stride = map_.rowBytes() / std::ptrdiff_t(sizeof(float));
    for (int i = 0; i < count; ++i) {
        const int column = prints.column[i];
        const int row = prints.row[i];
        if (squares.contains(column, row)) [[likely]] {
            float* const corner = cells + row * stride + column;
            // Not row by row: two cells added as a pair would stall on the pair stored just before, which overlaps.
            corner[0] += prints.upperLeft[i];
            corner[stride] += prints.lowerLeft[i];
            corner[1] += prints.upperRight[i];
            corner[stride + 1] += prints.lowerRight[i];
        } else {
            const Axis::Neighbours x = map_.xAxis.neighbours(column);
            const Axis::Neighbours y = map_.yAxis.neighbours(row);
            const auto addToRow = [&](int index, float left, float right) {
                if (!rows_.contains(index)) return;
                cells[index * stride + x.lower] += left;
                cells[index * stride + x.upper] += right;
            };
            addToRow(y.lower, prints.upperLeft[i], prints.upperRight[i]);
            addToRow(y.upper, prints.lowerLeft[i], prints.lowerRight[i]);
        }
    }
}

}  // namespace qv::refract
