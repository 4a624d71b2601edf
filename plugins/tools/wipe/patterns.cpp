#include "plugins/tools/wipe/patterns.h"

#include "plugins/tools/wipe/composites.h"
#include "plugins/tools/wipe/primitives.h"

namespace qv::wipe {
namespace {

constexpr float fullTurn = 2 * pi;

/// The layout in the floats that patterns are measured in.
struct Geometry {
    explicit Geometry(const WipeLayout& layout)
        : passes(layout.passes),
          n(float(layout.passes)),
          step(1 / n),
          fraction(layout.fraction),
          uniformity(layout.uniformity),
          w(float(layout.width)),
          h(float(layout.height)),
          diagonal(std::sqrt(float(double(w) * w + double(h) * h))) {}

    Vec2 centre() const { return Vec2{w, h} * 0.5f; }

    /// For the patterns that take one pass at a time.
    int completedPasses() const { return toInt(fraction * n); }
    float passProgress() const { return fraction * n - float(completedPasses()); }

    /// For the others: how far pass `i` has come within its own window of the wipe.
    float staggered(int i) const {
        const float from = float(i) / n * (1 - uniformity);
        const float to = float(i + 1) / n * (1 - uniformity) + uniformity;
        return fraction <= from ? 0 : fraction >= to ? 1 : (fraction - from) / (to - from);
    }

    int passes;
    float n, step, fraction, uniformity;
    float w, h, diagonal;
};

/// Whether the passes are bands across the frame or down it.
enum class Bands { Rows, Columns };

/// The frame as a band sees it, so that rows and columns share their arithmetic.
struct BandAxes {
    BandAxes(const Geometry& g, Bands direction)
        : rows(direction == Bands::Rows), length(rows ? g.w : g.h), depth(rows ? g.h : g.w) {}

    Vec2 toFrame(float along, float across) const { return rows ? Vec2{along, across} : Vec2{across, along}; }

    bool rows;
    float length;  ///< along a band
    float depth;   ///< across all of them
};

ShapePtr makeBox(Vec2 halfSize, Vec2 centre) { return makeShape<BoxShape>({.scale = halfSize, .translation = centre}); }

// ---- Stripes and snakes

/// The completed passes start 4 pixels left of the frame and 3 above it. Where they span its width they end as far
/// right of it, so that their soft edge lies outside the frame there too and the last column is revealed with the rest.
ShapePtr buildStripeCompleted(const Geometry& g, const BandAxes& axes) {
    const Vec2 half = axes.toFrame(axes.length, axes.depth * float(g.completedPasses()) * g.step) * 0.5f;
    Vec2 halfSize = half + Vec2{2, 2};
    Vec2 centre = half - Vec2{2, 1};
    const bool spansWidth = axes.rows || g.completedPasses() >= g.passes;
    if (spansWidth) {
        halfSize.x = g.w * 0.5f + 4;
        centre.x = g.w * 0.5f;
    }
    return makeBox(halfSize, centre);
}

/// The pass in progress slides in from the start of its band, or `backwards` from the end. The last band runs 4 pixels
/// past the frame's far side, as the completed passes run past its ends, so that its soft edge lies outside the frame
/// and the last row or column is revealed with the rest of the band.
ShapePtr buildStripePartial(const Geometry& g, const BandAxes& axes, bool backwards = false) {
    const float halfLength = (axes.length + 2) * 0.5f;
    float halfDepth = (axes.depth + 2 * g.n) * g.step * 0.5f;
    const float along = backwards ? axes.length * (1 - g.passProgress()) + halfLength - 1
                                  : axes.length * g.passProgress() - (halfLength + 1);
    float across = (float(g.completedPasses()) + 0.5f) * axes.depth * g.step - 1.5f;
    if (g.completedPasses() == g.passes - 1) {
        const float nearSide = across - halfDepth;
        const float farSide = axes.depth + 4;
        halfDepth = (farSide - nearSide) * 0.5f;
        across = (farSide + nearSide) * 0.5f;
    }
    return makeBox(axes.toFrame(backwards ? -halfLength : halfLength, halfDepth), axes.toFrame(along, across));
}

/// In a snake, every other pass runs backwards.
ShapePtr buildSnakeRowPartial(const Geometry& g) {
    return buildStripePartial(g, {g, Bands::Rows}, g.completedPasses() % 2 == 1);
}
ShapePtr buildSnakeColumnPartial(const Geometry& g) {
    return buildStripePartial(g, {g, Bands::Columns}, g.completedPasses() % 2 == 1);
}

// ---- Venetian blinds

/// The slats are twice as long as the frame, so that no rotation shows their ends.
void buildSlats(const Geometry& g, const BandAxes& axes, ShapeList& shapes) {
    for (int i = 0; i < g.passes; ++i) {
        const float halfDepth = g.staggered(i) * (axes.depth + 4 * g.n) * g.step * 0.5f;
        const float across = (float(i) + 0.5f) * axes.depth * g.step - 0.5f;
        shapes.push_back(
            makeBox(axes.toFrame(axes.length + 2, halfDepth), axes.toFrame(axes.length * 0.5f - 1, across)));
    }
}

void buildVenetianRows(const Geometry& g, ShapeList& shapes) { buildSlats(g, {g, Bands::Rows}, shapes); }
void buildVenetianColumns(const Geometry& g, ShapeList& shapes) { buildSlats(g, {g, Bands::Columns}, shapes); }

/// Of circles, or of boxes in the frame's proportions.
template <class Unit>
void buildRings(const Geometry& g, ShapeList& shapes) {
    constexpr bool round = std::is_same_v<Unit, EllipseShape>;
    const float diameter = round ? g.diagonal + 2 : std::max(g.w, g.h);
    const float pitch = diameter * 0.5f / g.n * (g.n * 0.002f + 1);
    for (int i = 0; i < g.passes; ++i) {
        const float thickness = g.staggered(i) * (pitch + 1);
        if (thickness <= 0.3f) continue;
        const float middle = float(i) * pitch + pitch * 0.5f;
        const float outer = middle + thickness * 0.5f;
        const float inner = middle - thickness * 0.5f;
        const Placement placement{
            .scale = round ? Vec2{outer, outer} : Vec2{g.w * outer / diameter, g.h * outer / diameter},
            .translation = g.centre()};
        shapes.push_back(inner < 0.5f ? makeShape<Unit>(placement)
                                      : makeShape<RingShape<Unit>>(placement, inner / outer));
    }
}

void buildFan(const Geometry& g, ShapeList& shapes) {
    const float radius = g.diagonal * 0.5f + 2;
    const float sector = fullTurn / g.n;
    // No triangle spans half a turn, so two passes take two blades each.
    const bool paired = g.passes == 2;
    const auto slope = float(std::tan(double((paired ? 0.5f : 1) * sector * 0.5f)));
    // The tips reach past the centre, the further the more there are; beyond this many the bases would enter the frame.
    constexpr float mostOverlapping = 366;
    const float distance = triangleApex - std::min(g.n, mostOverlapping) * 0.002f;

    for (int i = 0; i < g.passes; ++i) {
        const float opening = g.staggered(i);
        const auto addBlade = [&](float direction) {
            const Vec2 outwards = Vec2::fromAngle(direction);
            shapes.push_back(
                makeShape<TriangleShape>({.scale = {opening * (g.n * 0.001f + 1) * slope * 1.732f * radius, radius},
                                          .angle = direction + pi / 2,
                                          .translation = g.centre() + outwards * radius * distance}));
        };
        const float direction = float(i) * sector;
        const float spread = paired ? opening * sector * 0.25f : 0;
        addBlade(direction - spread);
        if (paired) addBlade(direction + spread);
    }
}

// ---- Clock

/// The right half of the frame, and a half-plane that turns about the centre to cut into it or to add to it.
ShapePtr buildClock(const Geometry& g) {
    ShapePtr rightHalf = makeBox({g.w * 0.25f + 1, g.h * 0.5f + 1}, {g.w * 0.75f, g.h * 0.5f});
    const float reach = std::max(g.w, g.h) * 1.415f;
    ShapePtr halfPlane = makeBox({reach + 1, reach + 1}, {reach, 0});

    if (g.fraction <= 0.5f) {
        const Placement hand{.angle = -g.fraction * fullTurn, .translation = g.centre() - Vec2{1, 0}};
        return makeShape<IntersectShape>({}, std::move(rightHalf), makeShape<InvertShape>(hand, std::move(halfPlane)));
    }
    const Placement hand{.angle = (g.fraction - 0.5f) * -fullTurn, .translation = g.centre() + Vec2{2, 0}};
    ShapeList both;
    both.push_back(std::move(rightHalf));
    both.push_back(makeShape<TransformShape>(hand, std::move(halfPlane)));
    return makeShape<ShapeGroup>({}, std::move(both));
}

}  // namespace

ShapeList buildPattern(const WipeLayout& layout) {
    const Geometry g(layout);
    ShapeList shapes;
    const BandAxes rows(g, Bands::Rows), columns(g, Bands::Columns);
    const auto addStripes = [&](const BandAxes& axes, ShapePtr partial) {
        shapes.push_back(buildStripeCompleted(g, axes));
        shapes.push_back(std::move(partial));
    };
    switch (layout.mode) {
        case WipeMode::StripeRows: addStripes(rows, buildStripePartial(g, rows)); break;
        case WipeMode::StripeColumns: addStripes(columns, buildStripePartial(g, columns)); break;
        case WipeMode::SnakeRows: addStripes(rows, buildSnakeRowPartial(g)); break;
        case WipeMode::SnakeColumns: addStripes(columns, buildSnakeColumnPartial(g)); break;
        case WipeMode::VenetianRows: buildVenetianRows(g, shapes); break;
        case WipeMode::VenetianColumns: buildVenetianColumns(g, shapes); break;
        case WipeMode::Clock: shapes.push_back(buildClock(g)); break;
        case WipeMode::Circles: buildRings<EllipseShape>(g, shapes); break;
        case WipeMode::Squares: buildRings<BoxShape>(g, shapes); break;
        case WipeMode::Fan: buildFan(g, shapes); break;
        default: buildVenetianRows(g, shapes); buildVenetianColumns(g, shapes);
    }
    return shapes;
}

ShapeList placePattern(ShapeList pattern, const WipeLayout& layout, float angle, Vec2 scale) {
    const Vec2 centre = Geometry(layout).centre();
    ShapePtr centred = makeShape<ShapeGroup>({.translation = centre * -1}, std::move(pattern));
    ShapeList placed;
    placed.push_back(makeShape<TransformShape>({scale, angle, centre}, std::move(centred)));
    return placed;
}

Vec2 coveringScale(const WipeLayout& layout, float angle) {
    const Geometry g(layout);
    const Matrix3 turn = Matrix3().rotate(angle);
    const Vec2 a = turn.transform({g.w, g.h});
    const Vec2 b = turn.transform({-g.w, g.h});
    return {std::max(std::abs(a.x), std::abs(b.x)) / g.w, std::max(std::abs(a.y), std::abs(b.y)) / g.h};
}

}  // namespace qv::wipe
