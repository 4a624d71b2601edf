/*
 * Finds the stretch of t for which a line is inside a shape. Box and triangle start from the whole
 * line and narrow it by one slab or side after another, while the disc solves for both ends at
 * once.
 */
#include "plugins/tools/wipe/line_clipping.h"

#include "imaging/scalar.h"

namespace qv::wipe {
namespace {

constexpr Range wholeLine{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()};

/// Positive when `b` points to the left of `a`, with y upwards.
constexpr float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// A line that only touches a corner has equal ends and counts as a miss.
Chord chordOf(Range t) { return t.min < t.max ? Chord(t) : std::nullopt; }

}  // namespace

Chord clipLineToBox(const Line& line, Vec2 halfSize) {
    Range t = wholeLine;
    const auto crossesSlab = [&](float p, float d, float half) {
        // A parallel line would divide by zero; it is between the two sides for its whole length
        // or not at all.
        if (d == 0) return -half <= p && p <= half;
        float entering = (-half - p) / d;
        float leaving = (half - p) / d;
        // A negative d meets the far side first: p = 3, d = -1 and half = 1 give 4 and 2, sorted
        // to 2 and 4.
        sortPair(entering, leaving);
        t = {std::max(t.min, entering), std::min(t.max, leaving)};
        return true;
    };
    if (!crossesSlab(line.p.x, line.d.x, halfSize.x) || !crossesSlab(line.p.y, line.d.y, halfSize.y))
        return std::nullopt;
    return chordOf(t);
}

Chord clipLineToDisc(const Line& line, float radiusSquared) {
    const auto& [p, d] = line;
    const auto roots =
        solveQuadratic(d.lengthSquared(), 2 * (p.x * d.x + p.y * d.y), p.lengthSquared() - radiusSquared);
    if (!roots) return std::nullopt;
    return Range{std::min(roots->first, roots->second), std::max(roots->first, roots->second)};
}

Chord clipLineToTriangle(const Line& line, Vec2 scale) {
    if (line.d.y == 0 && line.p.y > triangleApex * scale.y) return std::nullopt;

    // Each side is directed so that the triangle lies to its left.
    const Vec2 left{-scale.x, triangleBase * scale.y};
    const Vec2 right{scale.x, left.y};
    Range t = wholeLine;
    for (const Line& side : {Line{left, {1, 0}}, Line{right, {-0.5f, 0.866f}}, Line{left, {-0.5f, -0.866f}}}) {
        // The sign tells whether the line enters across this side as t grows, which raises the
        // minimum, or leaves, which lowers the maximum. At zero it is parallel, and misses only if
        // it runs outside.
        const float inwards = cross(side.d, line.d);
        if (inwards > 0)
            t.min = std::max(t.min, intersectLines(line, side));
        else if (inwards < 0)
            t.max = std::min(t.max, intersectLines(line, side));
        else if (cross(side.d, line.p - side.p) < 0)
            return std::nullopt;
    }
    return chordOf(t);
}

float intersectLines(const Line& line, const Line& other) {
    const Vec2 crossing = other.at(cross(line.d, line.p - other.p) / cross(line.d, other.d));
    // Divides by the larger component of d, so a vertical line is measured along y and not by its
    // zero x.
    return std::abs(line.d.x) > std::abs(line.d.y) ? (crossing.x - line.p.x) / line.d.x
                                                   : (crossing.y - line.p.y) / line.d.y;
}

}  // namespace qv::wipe
