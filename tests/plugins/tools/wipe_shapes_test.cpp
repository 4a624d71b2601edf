/*
 * Checks the wipe's shapes in the two forms they offer: the spans that a shape emits for a row and
 * the coverage it gives at a point. Small helpers build a shape, emit one row and turn its spans
 * into a short text, so most expectations read as a list of columns. Other tests walk the spans
 * and ask for coverage at each pixel of a solid one, which ties the two forms together. The last
 * test draws a list of shapes into a matte, where both are combined.
 */
#include <array>
#include <random>

#include "plugins/tools/wipe/composites.h"
#include "plugins/tools/wipe/primitives.h"
#include "plugins/tools/wipe/shape_renderer.h"
#include "tests/support/maps.h"

namespace qv::wipe {
namespace {

using enum SpanKind;

// Alters the shape in place and hands the same one back. The bounds are computed after the flag is
// set, so that they belong to the flagged shape. In the rows below, shapes that skip this step
// show solid and empty spans up to their edges, without evaluated ones.
ShapePtr soft(ShapePtr shape) {
    shape->setFlag(true);
    shape->computeBounds();
    return shape;
}

// The first argument is half the size: {10, 10} about {50, 50} reaches from 40 to 60 on both axes.
ShapePtr box(Vec2 halfSize, Vec2 centre) { return makeShape<BoxShape>({.scale = halfSize, .translation = centre}); }

/// Such as "0 ~ 2 # 9 . 12": ~ is evaluated, once for each of its shapes, # solid and . empty.
std::string describe(const SpanBuffer& spans) {
    // Only the first span's x0 is written, and each later span adds just its mark and its end. A
    // gap or an overlap between spans therefore does not show in the text. A row with no spans, or
    // with none but ZeroWidth ones, gives an empty string.
    std::string text;
    for (const Span& span : spans) {
        if (span.kind == ZeroWidth) continue;
        if (text.empty()) text = std::to_string(span.x0);
        const std::string mark = span.kind == Evaluate ? std::string(span.shapes.size(), '~')
                                 : span.kind == Solid  ? "#"
                                                       : ".";
        text += " " + mark + " " + (span.x1 == std::numeric_limits<int>::max() ? "end" : std::to_string(span.x1));
    }
    return text;
}

std::string rowOf(const ShapePtr& shape, float y) {
    SpanBuffer spans;
    shape->emitSpans(y, spans);
    return describe(spans);
}

TEST(WipeSpans, MergeIntoDisjointPiecesWhereSolidWins) {
    const ShapePtr shape = box({1, 1}, {0, 0});
    // Every span carries the same shape, so a repeated mark shows that shapes are listed once per
    // span rather than once per distinct pointer.
    const auto merged = [&](std::initializer_list<Span> spans, int xMin = 0) {
        SpanBuffer source, out;
        for (const Span& span : spans) source.append({span.x0, span.x1, span.kind, shape.get()});
        mergeSpans(source, out, xMin, 100);
        return describe(out);
    };
    // The spans come in out of order. Solid wins from 5 to 10, yet the cut at 5, where the other
    // span begins, stays in the result.
    EXPECT_EQ(merged({{5, 20, Evaluate}, {0, 10, Solid}}), "0 # 5 # 10 ~ 20");
    EXPECT_EQ(merged({{0, 10, Evaluate}, {5, 8, Evaluate}}), "0 ~ 5 ~~ 8 ~ 10");
    // A start left of xMin is moved up to it, a span with its ends reversed is read as 10 to 12,
    // and the gap from 4 to 10 is filled with an empty piece.
    EXPECT_EQ(merged({{-3, 4, Solid}, {12, 10, Solid}}), "0 # 4 . 10 # 12");
    // What ends before xMin is dropped, and so is what starts beyond 100. A span that merely
    // crosses 100 keeps its own end of 120.
    EXPECT_EQ(merged({{0, 4, Solid}, {6, 120, Evaluate}, {120, 130, Solid}}, 8), "8 ~ 120");
    EXPECT_EQ(merged({{0, 9, Empty}, {1, 9, Empty}, {3, 5, Evaluate}}), "0 . 1 . 3 ~~ 5 . 9");
}

TEST(WipeShapes, EdgesFadeOverAPixelDiagonalUnderAnyTransform) {
    const ShapePtr direct = box({10, 10}, {50, 50});
    // Half size 5 about 25, doubled by the parent, is the same square as the direct one. The fade
    // must then be measured in pixels of the frame, not in the child's own units.
    const ShapePtr doubled = makeShape<TransformShape>({.scale = {2, 2}}, box({5, 5}, {25, 25}));
    const ShapePtr disc = makeShape<EllipseShape>({.scale = {10, 10}, .translation = {50, 50}});
    for (const Shape* shape : {direct.get(), doubled.get(), disc.get()}) {
        EXPECT_EQ(shape->coverage({50, 50}), 1);
        EXPECT_NEAR(shape->coverage({59.5f, 50}), 0.5 / 1.414, 1e-4);
        EXPECT_EQ(shape->coverage({60.5f, 50}), 0);
    }
    // The point is still half a pixel inside the edge at 60, but now gets half the coverage, as if
    // the fade were twice as wide: 0.5 of 2.83 pixels.
    direct->setSoftness(1);
    EXPECT_NEAR(direct->coverage({59.5f, 50}), 0.25 / 1.414, 1e-4);
}

TEST(WipeShapes, RowsAreSolidInTheCoreAndEvaluatedAtTheEdges) {
    // On x this reaches from 10.25 to 50.25 and on y from 10 to 50. Outer ends round outwards, to
    // 10 and 51. The solid core starts 1.414 further in and rounds inwards: 11.66 becomes 12 and
    // 48.84 becomes 48.
    const Placement large{.scale = {20, 20}, .translation = {30.25f, 30}};
    EXPECT_EQ(rowOf(makeShape<EllipseShape>(large), 30), "10 # 51");
    EXPECT_EQ(rowOf(soft(makeShape<BoxShape>(large)), 30), "10 ~ 12 # 48 ~ 51");
    // Half a pixel below the top edge the whole row lies within the fade, so none of it may be
    // solid.
    EXPECT_EQ(rowOf(soft(makeShape<BoxShape>(large)), 10.5f), "10 ~ 51");
    // The core, from about 28.51 to 31.49, is less than 3 pixels wide, and the row is evaluated
    // throughout.
    EXPECT_EQ(rowOf(soft(box({2.9f, 20}, {30, 30})), 30), "27 ~ 33");
    EXPECT_EQ(rowOf(soft(makeShape<TriangleShape>(large)), 30), "16 ~ 19 # 41 ~ 44");
    EXPECT_EQ(rowOf(soft(makeShape<TriangleShape>(large)), 18), "");
    EXPECT_EQ(rowOf(soft(makeShape<InvertShape>({}, makeShape<BoxShape>(large))), 0), "0 # end");
    // The hole reaches from 20.25 to 40.25 and its fade lies inside it, so the solid part runs up
    // to 20 and emptiness starts only at 22.
    EXPECT_EQ(rowOf(soft(makeShape<RingShape<BoxShape>>(large, 0.5f)), 30),
              "0 . 10 ~ 12 # 20 ~ 22 . 38 ~ 41 # 48 ~ 51");
}

TEST(WipeShapes, ARowIsSolidOnlyWhereCoverageIsWhole) {
    // Stretched, so that the edge is wider in local units along one axis than the other: a wide fan blade, a blade
    // turned, and an ellipse squeezed both ways.
    const Placement cases[] = {
        {.scale = {120, 40}, .translation = {150, 100}},
        {.scale = {120, 40}, .angle = 2.3f, .translation = {150, 100}},
        {.scale = {60, 25}, .translation = {150, 100}},
        {.scale = {25, 60}, .angle = 0.4f, .translation = {150, 100}},
    };
    for (const Placement& placement : cases) {
        for (const ShapePtr& shape :
             {soft(makeShape<TriangleShape>(placement)), soft(makeShape<EllipseShape>(placement))}) {
            // The innermost loop advances solid together with x, so it counts the pixels of solid
            // spans, and faded counts those whose centre is not fully covered.
            int solid = 0, faded = 0;
            for (int y = 0; y < 200; ++y) {
                SpanBuffer spans;
                shape->emitSpans(float(y) + 0.5f, spans);
                for (const Span& span : spans) {
                    if (span.kind != Solid) continue;
                    for (int x = span.x0; x < span.x1; ++x, ++solid)
                        faded += shape->coverage({float(x) + 0.5f, float(y) + 0.5f}) < 1;
                }
            }
            // Without this a shape that never emitted a solid span would pass the check below.
            EXPECT_GT(solid, 1000) << placement.scale.x << " x " << placement.scale.y << ", " << placement.angle;
            EXPECT_EQ(faded, 0) << placement.scale.x << " x " << placement.scale.y << ", " << placement.angle;
        }
    }
}

TEST(WipeShapes, RowsOfRandomShapesAreInOrderAndSolidOnlyWhereCoverageIsWhole) {
    // Random soft shapes of every size and proportion, turned within a parent that is itself stretched and turned, as
    // the whole pattern is. Thin ones crossed at a slant and the corners of triangles have cores that rows cross in
    // less than a pixel.
    std::mt19937 random(2);
    // The engine's sequence is fixed by the standard but that of the library's distributions is
    // not, so the scaling is done by hand. The 24 bits left by the shift fit a float exactly,
    // which gives a fraction from 0 up to but not including 1.
    const auto uniform = [&](float from, float to) { return from + (to - from) * float(random() >> 8) * 0x1p-24f; };
    int solid[3] = {}, faded[3] = {}, disordered[3] = {};
    for (int n = 0; n < 3000; ++n) {
        const int kind = n % 3;
        // The exponential spreads sizes evenly by ratio, from 1 to about 148, so that small and
        // thin shapes are as common as large ones.
        const Placement placement{.scale = {std::exp(uniform(0, 5)), std::exp(uniform(0, 5))},
                                  .angle = uniform(-4, 4),
                                  .translation = {uniform(-60, 60), uniform(-60, 60)}};
        ShapePtr leaf = kind == 0   ? makeShape<BoxShape>(placement)
                        : kind == 1 ? makeShape<EllipseShape>(placement)
                                    : makeShape<TriangleShape>(placement);
        const Placement parent{
            .scale = {uniform(0.3f, 3), uniform(0.3f, 3)}, .angle = uniform(-4, 4), .translation = {100, 100}};
        const ShapePtr shape = soft(makeShape<TransformShape>(parent, std::move(leaf)));
        for (int y = 0; y < 200; ++y) {
            SpanBuffer spans;
            shape->emitSpans(float(y) + 0.5f, spans);
            int reached = 0;  // spans that lie wholly left of the frame all start at 0
            for (const Span& span : spans) {
                if (span.x1 <= 0) continue;
                // Gaps are allowed. A span counts as disordered if it starts before the previous
                // one ended, or left of column 0.
                disordered[kind] += span.x0 < reached;
                reached = span.x1;
                if (span.kind != Solid) continue;
                // Spans may run past the right of the 200-pixel frame, so the walk stops there.
                for (int x = span.x0; x < std::min(span.x1, 200); ++x, ++solid[kind])
                    faded[kind] += shape->coverage({float(x) + 0.5f, float(y) + 0.5f}) < 1;
            }
        }
    }
    for (const int kind : {0, 1, 2}) {
        const char* name = std::array{"box", "ellipse", "triangle"}[kind];
        EXPECT_GT(solid[kind], 1'000'000) << name;
        EXPECT_EQ(faded[kind], 0) << name;
        EXPECT_EQ(disordered[kind], 0) << name;
    }
}

TEST(WipeShapes, IntersectionsReachAnyColumn) {
    // The outer edges are at 19936.5 and 20064.5 and the inner ones at 19968.5 and 20032.5, far to
    // the right of usual frames.
    const ShapePtr ring = makeShape<RingShape<BoxShape>>({.scale = {64, 64}, .translation = {20000.5f, 0}}, 0.5f);
    EXPECT_EQ(rowOf(ring, 0), "0 . 19936 # 19968 . 20033 # 20065");
}

TEST(WipeShapes, AFlattenedShapeCoversNothingNorDoItsChildren) {
    // A scale of 0 leaves a matrix that has no inverse. The second box is sound in itself and is
    // flattened only by its parent.
    for (const ShapePtr& shape :
         {soft(box({5, 0}, {0, 0})), soft(makeShape<TransformShape>({.scale = {0, 0}}, box({5, 5}, {0, 0})))}) {
        EXPECT_EQ(rowOf(shape, 0.5f), "");
        EXPECT_EQ(shape->coverage({0, 0}), 0);
    }
}

TEST(WipeShapes, OverlappingEdgesUniteAsIndependentCoverages) {
    // Each covers half of pixel 3, one from either side.
    ShapeList shapes;
    // The edges at 4.207 and 2.793 both lie 0.707 from the pixel's centre at 3.5, half of the
    // 1.414 fade.
    shapes.push_back(soft(box({10, 10}, {4.207f - 10, 0})));
    shapes.push_back(soft(box({10, 10}, {2.793f + 10, 0})));
    Map8 matte(7, 1);
    ShapeListRenderer(std::move(shapes)).run(matte);
    // 1 - 0.5 * 0.5 is 0.75, and 255 times that is 191.25. A sum would give 255 and a maximum
    // about 128.
    EXPECT_EQ(*matte.pixelAt(3, 0), Pixel8::filled(191));
}

}  // namespace
}  // namespace qv::wipe
