/*
 * Checks the box blur at two levels: a single line pass, whose rounding is pinned for each
 * arithmetic, and the whole two-way blur, compared with a slow reference over random sizes, edges,
 * crops and regions. The remaining blur cases cover sources of another size, blurring in place and
 * extreme radii. The last test covers the step that turns blurred values into pixels.
 */
#include "filters/blur_blend/box_blur.h"

#include <random>

#include "filters/blur_blend/channel_copy.h"
#include "tests/support/maps.h"
#include "tests/support/reference_blur.h"

namespace qv::test {
namespace {

// Wraps each value in a bundle of one lane, since the line blur works on bundles. The edges
// repeat, so a line of one value meets only that value, and any change to it is the arithmetic's
// own.
template <class Box, class Value = typename Box::Value>
std::vector<Value> onePass(float radius, const std::vector<Value>& line) {
    using Bundle = LineBundle<Value, 1>;
    auto in = mapOf(int(line.size()), 1, [&](int x, int) { return Bundle{{line[x]}}; });
    in.setEdgeModes(EdgeMode::Repeat, EdgeMode::Repeat);
    std::vector<Bundle> out(line.size());
    boxBlurLine(Box(radius), in, in.extent().x, out.data());
    std::vector<Value> values;
    for (const Bundle& bundle : out) values.push_back(bundle.lane[0]);
    return values;
}

TEST(BoxPass, RoundsAsEachArithmeticDoes) {
    const std::vector impulse{0, 0, 0, 255, 0, 0, 0};
    // The box is 2r + 1 wide and its two end taps carry the fraction of the radius. At 1.5 the
    // width is 4: 255 / 4 rounds to 64, and the half-weight ends to 32.
    EXPECT_EQ(onePass<FixedPointBox>(1, impulse), (std::vector{0, 0, 85, 85, 85, 0, 0}));
    EXPECT_EQ(onePass<FixedPointBox>(1.5f, impulse), (std::vector{0, 32, 64, 64, 64, 32, 0}));
    EXPECT_EQ(onePass<FixedPointBox>(0.3f, {255}), std::vector{254});
    // The fixed-point weights lose a little: 200 comes out as 195 from a box 2001 wide.
    EXPECT_EQ(onePass<FixedPointBox>(1000, {200}), std::vector{195});
    // The exact values here are 1.75 and 3.5: fixed point rounds them to 2 and 4, truncation cuts
    // them to 1 and 3, and float keeps them.
    EXPECT_EQ(onePass<FixedPointBox>(0.5f, {0, 0, 7, 0, 0}), (std::vector{0, 2, 4, 2, 0}));
    EXPECT_EQ(onePass<TruncatingBox>(0.5f, {0, 0, 7, 0, 0}), (std::vector{0, 1, 3, 1, 0}));
    EXPECT_EQ(onePass<TruncatingBox>(0.05f, {255}), std::vector{255}) << "the box's width does not fit a float";
    EXPECT_EQ(onePass<FloatBox>(0.5f, {0, 0, 7, 0, 0}), (std::vector{0.0f, 1.75f, 3.5f, 1.75f, 0.0f}));
}

TEST(BoxBlur, MatchesTheReferenceForAnyEdgesCropAndRegion) {
    // The fixed seed lets a failing round, named by the trace, be run again.
    std::mt19937 random(1);
    const auto below = [&](int end) { return int(random() % end); };
    const float radii[] = {0, 0.4f, 1, 2.75f, 30};
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const int width = 10 + below(40), height = 10 + below(40);
        const ReferenceBlur reference{
            width, height, radii[below(5)], radii[below(5)], EdgeMode(below(4)), EdgeMode(below(4)), below(256)};
        IntMap source = mapOf(width, height, [&](int, int) { return below(256); });
        source.setEdgeModes(reference.modeX, reference.modeY);
        source.setEdgeColour(reference.edge);
        if (round % 2) source.setCrop(below(width), below(width), below(height), below(height));
        // Two rounds in three blur only a narrow strip about the middle column; the others blur
        // the whole frame.
        const Rect region =
            round % 3 ? Rect{{width / 2, width / 2 + 3}, {below(5), height - below(5)}} : source.extent();

        // No blurred value can be -1, so a pixel written outside the region shows up.
        IntMap result = mapOf(width, height, [](int, int) { return -1; });
        MapBlur<FixedPointBox> blur({reference.radiusX, reference.radiusY});
        blur.setRegion(region);
        blur.run(source, result);
        // Reading through the source's own lookup gives the reference the same crop and edges as
        // the blur.
        const auto blurred = reference([&](int x, int y) { return source.pixelOrEdge(x, y); });
        const auto expected = [&](int x, int y) {
            return region.x.contains(x) && region.y.contains(y) ? blurred(x, y) : -1;
        };
        ASSERT_EQ(valuesOf(result), valuesOf(mapOf(width, height, expected)));
    }
}

TEST(BoxBlur, ASourceOfAnotherSizeIsBlurredWholeAndCentredOnce) {
    const auto valueAt = [](int x, int y) { return (37 * x * x + 91 * y) % 256; };
    for (const int size : {8, 30}) {
        IntMap source = mapOf(size, size, valueAt);
        source.setEdgeModes(EdgeMode::Repeat, EdgeMode::Repeat);
        IntMap result(14, 14);
        source.centreOn(result);
        MapBlur<FixedPointBox>({1, 1}).run(source, result);

        const auto inside = [&](int i) { return std::clamp(i, 0, size - 1); };
        // The blur is done at the source's own size and then centred. For size 8 the origin is 3,
        // so result columns 0 to 2 repeat the blurred column 0; for size 30 it is -8, so result
        // column 0 shows blurred column 8.
        const int side = std::max(size, 14), origin = (14 - size) / 2;
        const auto blurred =
            ReferenceBlur{side, side, 1, 1}([&](int x, int y) { return valueAt(inside(x), inside(y)); });
        EXPECT_EQ(
            valuesOf(result),
            valuesOf(mapOf(14, 14, [&](int x, int y) { return blurred(inside(x - origin), inside(y - origin)); })));
    }
}

TEST(BoxBlur, InPlaceThroughACropWindowNoLineSeesAnotherBlurred) {
    for (const Vec2 radius : {Vec2{2, 0}, Vec2{0, 2}}) {
        IntMap map = mapOf(60, 60, [](int x, int y) { return x * y % 256; });
        map.setCrop(10, 25, 10, 25);
        map.setEdgeModes(EdgeMode::Wrap, EdgeMode::Reflect);
        IntMap expected(60, 60);
        // This must run first, while the map is still unblurred: the next call overwrites its own
        // source. Wrap and Reflect make lines read far from where they write.
        MapBlur<FixedPointBox>(radius).run(map, expected);
        MapBlur<FixedPointBox>(radius).run(map, map);
        EXPECT_EQ(valuesOf(map), valuesOf(expected));
    }
}

TEST(BoxBlur, RadiiAreLimitedToThreeTimesTheFrame) {
    const IntMap source = rowMap<int>({255, 255, 255, 255});
    IntMap limited(4, 1), huge(4, 1);
    MapBlur<FixedPointBox>({12, 0}).run(source, limited);
    // The frame is 4 wide, so the limit is 12. Infinity is brought down to it, and a NaN radius
    // acts as 0.
    MapBlur<FixedPointBox>({INFINITY, NAN}).run(source, huge);
    EXPECT_EQ(valuesOf(huge), valuesOf(limited));
}

TEST(MapToArgb, OpaqueModeSparesTheEdgeColour) {
    const IntMap values = rowMap<int>({-5, 128, 300});
    Map8 picture(4, 1);
    MapToArgbOperation(MapToArgbOperation::Alpha::Opaque).run(values, picture);
    // -5 and 300 are clamped to 0 and 255, with alpha set to 255. The fourth pixel lies beyond the
    // values and stays 0 in alpha too.
    EXPECT_EQ(valuesOf(picture), (std::vector{Pixel8::fromInts(255, 0, 0, 0), Pixel8::fromInts(255, 128, 128, 128),
                                              Pixel8::filled(255), Pixel8::filled(0)}));
}

}  // namespace
}  // namespace qv::test
