#include "plugins/tools/wipe/primitives.h"

namespace qv::wipe {
namespace {

/// A run of no more pixels than this is evaluated throughout.
constexpr float shortRun = 6;

/// How far from the centre coverage stays full along each axis.
Vec2 fullExtent(Vec2 feather) { return {std::max(1 - feather.x, 0.0f), std::max(1 - feather.y, 0.0f)}; }

/// Falls from 1 at distance `full` to 0 at distance 1, which is as far as it may be asked.
float ramp(float distance, float full) { return distance > full ? 1 - (distance - full) / (1 - full) : 1; }

}  // namespace

Bounds Primitive::boundsOfLocalBox(const Bounds& box) const {
    Bounds all = Bounds::empty;
    for (const float y : {box.yMin, box.yMax}) {
        for (const float x : {box.xMin, box.xMax}) {
            const Vec2 corner = localToPixel().transform({x, y});
            all = united(all, {corner.x, corner.x, corner.y, corner.y});
        }
    }
    return all;
}

void Primitive::emitRow(float y, SpanBuffer& out) const {
    const Vec2 start = pixelToLocal().transform({0, y});
    const Line row{start, rowDirection(pixelToLocal().transform({100, y}) - start)};
    const auto inPixels = [&](Range t) {
        Range x{localToPixel().transform(row.at(t.min)).x, localToPixel().transform(row.at(t.max)).x};
        sortPair(x.min, x.max);
        return x;
    };
    const auto emit = [&](int from, int to, SpanKind kind) { out.append({from, to, kind, this}); };

    const Chord outlineChord = crossOutline(row);
    if (!outlineChord) return;
    const Range outline = inPixels(*outlineChord);
    const int left = toColumn(outline.min), right = toColumn(outline.max + 1);
    if (!isSoft()) return emit(left, right, SpanKind::Solid);

    if (const Chord coreChord = outline.max - outline.min > shortRun ? crossCore(row) : std::nullopt) {
        if (const Range core = inPixels(*coreChord); core.min >= outline.min && core.max < outline.max) {
            // A row may cross the core in less than a pixel, so that no pixel lies wholly inside it. The near edge then
            // stops where the far one starts, and no pixel is filled solid or listed twice. The far edge keeps its own
            // start, because where spans start orders the shapes of a merged row, and that order rounds their union.
            const int solidEnd = toColumn(core.max);
            const int solidStart = std::min(toColumn(core.min + 1), solidEnd);
            emit(left, solidStart, SpanKind::Evaluate);
            emit(solidStart, solidEnd, SpanKind::Solid);
            return emit(solidEnd, right, SpanKind::Evaluate);
        }
    }
    emit(left, right, SpanKind::Evaluate);
}

// ---- Box

float BoxShape::localCoverage(Vec2 q) const {
    if (std::abs(q.x) > 1 || std::abs(q.y) > 1) return 0;
    const Vec2 full = fullExtent(feather());
    return ramp(std::abs(q.x), full.x) * ramp(std::abs(q.y), full.y);
}

Chord BoxShape::crossCore(const Line& row) const {
    if (feather().x >= 1 || feather().y >= 1) return std::nullopt;
    return clipLineToBox(row, fullExtent(feather()));
}

// ---- Ellipse

float EllipseShape::localCoverage(Vec2 q) const {
    if (q.lengthSquared() >= 1) return 0;
    const float r = q.length();
    if (r == 0) return 1;
    const Vec2 full = fullExtent(feather());
    return ramp(r, Vec2{full.x * q.x / r, full.y * q.y / r}.length());
}

Chord EllipseShape::crossCore(const Line& row) const {
    if (feather().x >= 1 || feather().y >= 1) return std::nullopt;
    // Coverage is whole out to the full extent along the axis it is measured on, and the core is the disc through the
    // middle of the two. Where the edge is wider along one axis than the other, that disc reaches past the nearer one,
    // so the core is also kept within the disc that coverage leaves whole in every direction.
    const Vec2 full = fullExtent(feather());
    const float inscribed = std::min(full.x, full.y);
    return clipLineToDisc(row, std::min((full * 0.707f).lengthSquared(), inscribed * inscribed));
}

// ---- Triangle

float TriangleShape::localCoverage(Vec2 q) const {
    if (q.y < triangleBase) return 0;
    const Vec2 full = fullExtent(feather());
    const float fullBase = full.y * triangleBase;
    const float alongBase = q.y < fullBase ? 1 - (fullBase - q.y) / (fullBase - triangleBase) : 1;

    // The ramps of the two sides are centred on those of the full triangle within.
    const float halfWidth = full.y > 0 ? (full.y * triangleApex - q.y) * full.x / (full.y * 1.732f) : 0;
    const auto side = [&](float depth) { return depth > 0 ? std::min(depth / feather().x, 1.0f) : 0; };
    const float halfRamp = feather().x * 0.5f;
    return alongBase * side(q.x + halfRamp + halfWidth) * side(halfWidth - (q.x - halfRamp));
}

Vec2 TriangleShape::rowDirection(Vec2 d) const {
    const float length = d.length();
    return length != 0 ? Vec2{d.x / length, d.y / length} : d;
}

Chord TriangleShape::crossCore(const Line& row) const {
    if (feather().x >= 0.5f || feather().y >= 0.5f) return std::nullopt;
    const Chord inner = clipLineToTriangle(row, fullExtent(feather() * 2));
    if (!inner) return inner;

    // The inner triangle keeps the outline's slopes, while coverage is whole only within the full triangle scaled by
    // the full extent, less half a ramp at the sides. Where the edge is wider along the triangle's height than across
    // it, the inner one reaches past that and would fill pixels solid that coverage fades, so the core ends at both.
    const Vec2 full = fullExtent(feather());
    const float slope = full.x / (full.y * 1.732f);
    const float sideReach = triangleApex * full.x / 1.732f - feather().x * 0.5f;
    Range t = *inner;
    const auto keepWithin = [&](Vec2 normal, float limit) {
        const float along = normal.x * row.d.x + normal.y * row.d.y;
        const float from = limit - (normal.x * row.p.x + normal.y * row.p.y);
        if (along > 0) t.max = std::min(t.max, from / along);
        if (along < 0) t.min = std::max(t.min, from / along);
        if (along == 0 && from < 0) t.max = t.min;
    };
    keepWithin({0, -1}, -full.y * triangleBase);
    keepWithin({1, slope}, sideReach);
    keepWithin({-1, slope}, sideReach);
    return t.min < t.max ? Chord(t) : std::nullopt;
}

}  // namespace qv::wipe
