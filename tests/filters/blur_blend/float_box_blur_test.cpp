/*
 * Checks the float box blur against a direct sum over all taps, for each of four edge modes and
 * for whole, fractional and oversized radii, and the gradient operation against a plane of known
 * slope.
 */
#include "filters/blur_blend/float_box_blur.h"

#include "filters/blur_blend/gradient.h"
#include "tests/support/maps.h"

namespace qv::test {
namespace {

/// Every tap added up afresh.
FloatMap plainBox(const FloatMap& in, Vec2 radius) {
    // A tap weighs 1 up to the whole part of the radius, and the one beyond it weighs the
    // fraction. Radius 1.5 gives 0.5, 1, 1, 1, 0.5, which adds up to the divisor, 4.
    const auto boxAlong = [](float r, auto valueAt) {
        double sum = 0;
        for (int t = -int(r) - 1; t <= int(r) + 1; ++t) sum += valueAt(t) * std::min(r + 1 - float(std::abs(t)), 1.0f);
        return float(sum / (2 * r + 1));
    };
    FloatMap rows = mapOf(in.width(), in.height(), [&](int x, int y) {
        return boxAlong(radius.x, [&](int t) { return in.pixelOrEdge(x + t, y); });
    });
    rows.copyEdgeModes(in);
    FloatMap out = mapOf(in.width(), in.height(), [&](int x, int y) {
        return boxAlong(radius.y, [&](int t) { return rows.pixelOrEdge(x, y + t); });
    });
    out.copyEdgeModes(in);
    out.setEdgeColour(in.edgeColour());
    return out;
}

TEST(FloatBoxBlur, IsABoxOfAnyRadiusThroughEveryEdgeMode) {
    const auto bands = withBands(3);
    for (const EdgeMode mode : {EdgeMode::Colour, EdgeMode::Repeat, EdgeMode::Reflect, EdgeMode::Wrap}) {
        // Two passes, hence the nested reference below. One object serves all the radii, so
        // nothing kept from an earlier radius may leak into the next.
        FloatBoxBlur blur({}, 2);
        // The last radius reaches 31 columns on a map 13 wide, so lookups wrap or reflect more
        // than once.
        for (const Vec2 radius : {Vec2{0, 0}, Vec2{1, 2}, Vec2{1.5f, 0.25f}, Vec2{30.5f, 17}}) {
            FloatMap map = mapOf(13, 8, [](int x, int y) { return float((x * 7 + y * y * 3) % 11); });
            map.setEdgeModes(mode, mode);
            map.setEdgeColour(20);
            // Taken before the blur, which overwrites the map.
            const std::vector<float> expected = valuesOf(plainBox(plainBox(map, radius), radius));

            blur.setRadius(radius);
            blur.run(map, map);
            const std::vector<float> actual = valuesOf(map);
            for (std::size_t i = 0; i < actual.size(); ++i)
                ASSERT_NEAR(actual[i], expected[i], 1e-4) << "mode " << int(mode) << ", radius " << radius.x;
        }
    }
}

TEST(GradientOperation, TakesWholeCentralDifferencesThroughTheEdgeModes) {
    FloatMap heights = mapOf(5, 4, [](int x, int y) { return float(2 * x + 3 * y); });
    heights.setEdgeModes(EdgeMode::Repeat, EdgeMode::Wrap);
    VectorMap slopes(5, 4);
    GradientOperation().run(heights, slopes);
    // The difference between the two neighbours is not halved: a slope of 2 gives 4.
    EXPECT_EQ(*slopes.pixelAt(2, 1), (Vec2{4, 6}));
    // At the left edge Repeat leaves one step, 2. Below the last row Wrap reads row 0, so the
    // difference is 0 - 6.
    EXPECT_EQ(*slopes.pixelAt(0, 3), (Vec2{2, -6}));
}

}  // namespace
}  // namespace qv::test
