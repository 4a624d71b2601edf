// Adds amounts at fractional positions to a map that wraps round at its edges.
#pragma once

#include "imaging/pixel_map.h"
#include "imaging/simd.h"

namespace qv::refract {

/// How many positions are taken at a time: their cells and weights are worked out side by side.
inline constexpr int batchSize = 64;

/// With each coordinate in an array of its own, for the vector unit.
struct PointBatch {
    float x[batchSize], y[batchSize];

    Vec2 operator[](int i) const { return {x[i], y[i]}; }
    void set(int i, Vec2 point) {
        x[i] = point.x;
        y[i] = point.y;
    }
};

class Splatter {
public:
    /// `map` lies at the origin with both edge modes Wrap. What falls outside `rows` is dropped.
    Splatter(FloatMap& map, Interval rows) : map_(map), rows_(rows) {}

    /// Shares `amount` among the four cells around each of the first `count` points.
    void add(const PointBatch& points, int count, float amount);

private:
    FloatMap& map_;
    Interval rows_;
};

}  // namespace qv::refract
