// The stretch of a straight line that lies inside a square, a disc or a triangle about the origin.
#pragma once

#include <optional>

#include "imaging/vector.h"

namespace qv::wipe {

/// The points p + t d.
struct Line {
    Vec2 p, d;

    constexpr Vec2 at(float t) const { return p + t * d; }
};

/// The values of t at the two ends; nothing when the line misses.
using Chord = std::optional<Range>;

/// The unit triangle is equilateral, with its base from x = -1 to 1.
inline constexpr float triangleBase = -0.57735026f;
inline constexpr float triangleApex = 1.15464973f;

/// A line that runs along a side is inside.
Chord clipLineToBox(const Line& line, Vec2 halfSize);
Chord clipLineToDisc(const Line& line, float radiusSquared);
/// `scale` moves the corners of the base; the sides keep their slope.
Chord clipLineToTriangle(const Line& line, Vec2 scale);

/// The t at which `line` meets `other`. They must not be parallel.
float intersectLines(const Line& line, const Line& other);

}  // namespace qv::wipe
