// A grey picture seen as a landscape, whose contours the strokes follow.
#pragma once

#include "imaging/pixel_map.h"

namespace qv::charcoal {

struct Normal {
    Vec2 downhill;   ///< of unit length, or zero on the level
    float flatness;  ///< 1 on the level, towards 0 on a cliff

    /// One step along the contour.
    Vec2 along() const { return {downhill.y, -downhill.x}; }
};

/// The heights next to a pixel.
struct Neighbourhood {
    float left, right, above, below;

    /// Not of unit length.
    Vec3 upright() const { return {-((right - left) * 0.5f), -((below - above) * 0.5f), 1}; }
    float flatness() const { return 1 / upright().length(); }
    Normal normal() const {
        const Vec3 n = upright().normalised();
        return {Vec2{n.x, n.y}.normalised(), n.z};
    }
};

/// The normal at a stored pixel of a map that lies at the origin. Strokes visit few pixels, so normals are worked out
/// where they are needed rather than kept in a map.
inline Normal normalAt(const FloatMap& heights, Point pixel) {
    const auto [x, y] = pixel;
    const auto normalFrom = [&](auto height) {
        return Neighbourhood{height(x - 1, y), height(x + 1, y), height(x, y - 1), height(x, y + 1)}.normal();
    };
    if (heights.extent().widened(-1, -1).contains(x, y))
        return normalFrom([&](int i, int j) { return *heights.pixelAddress(i, j); });
    return normalFrom([&](int i, int j) { return heights.pixelOrEdge(i, j); });
}

}  // namespace qv::charcoal
