/*
 * Checks the directional box blur in two ways: against levels worked out by hand for one bright
 * point, and against a slow model of single pixels over a noisy picture. Both tests render through
 * the same helper, and the model reads its slope, sine and cosine from a Direction set up just as
 * the helper does it. The results are compared for equality, so the model has to round and cut at
 * the same steps as the blur.
 */
#include "filters/matte_warp/directional_blur.h"

#include "tests/support/maps.h"

namespace qv::test {
namespace {

Map8 blurred(const Map8& src, Vec2 vector, bool filtered, float lineOffset = 0) {
    Direction direction{.filtered = filtered, .lineOffset = lineOffset};
    direction.set(vector.x, vector.y);
    Map8 dst(src.width(), src.height());
    DirectionalBoxBlur(direction).run(src, dst);
    return dst;
}

/// One pixel of the blur, with every tap sampled and added up afresh.
Pixel8 reference(const Map8& src, const Direction& d, int x, int y) {
    // The taps follow the axis with the larger extent, so that a step along it moves sideways by
    // one pixel at most. Equal extents count as not steep.
    const bool steep = std::abs(d.dy) > std::abs(d.dx);
    const float slope = steep ? d.inverseSlope : d.slope, length = std::abs(steep ? d.dy : d.dx);
    const auto between = [&](float place, auto pixelAt) {
        if (!d.filtered) return pixelAt(floorToInt(place + 0.5f));
        const float w = place - std::floor(place);
        return pixelAt(floorToInt(place)).scale(1 - w) + pixelAt(floorToInt(place) + 1).scale(w);
    };
    const auto sample = [&](int line, int position) {
        const float moved = float(position) + d.lineOffset * (steep ? d.sin : -d.cos);
        // The conversion cuts toward zero, unlike floorToInt in `between`: a filtered place of
        // -1.2 reads position -1, not -2.
        const int u = int(d.filtered ? moved : moved + 0.5f);
        return Pixel4f::fromPixel8(between(
            float(line) - moved * slope, [&](int v) { return steep ? src.pixelOrEdge(v, u) : src.pixelOrEdge(u, v); }));
    };
    // The 2r + 1 whole taps and two ends of weight f add up to length + 1, the divisor. A length
    // of 5.5 gives r = 2 and f = 0.75, so 5 + 1.5 = 6.5.
    const auto box = [&](int line, int u) {
        const int r = int(length) / 2;
        const float f = (length - float(2 * r)) / 2;
        Pixel4f sum = Pixel4f::splat(0);
        for (int t = u - r; t <= u + r; ++t) sum = sum + sample(line, t);
        const Pixel4f ends = sample(line, u - r - 1) + sample(line, u + r + 1);
        return Pixel8::clamped((sum + ends * f) * (1 / (length + 1)));
    };
    if (steep) return between(float(y) * slope, [&](int line) { return box(line + x, y); });
    // A line is named by where it crosses position 0, and `sample` takes the slope off again. Each
    // box is already cut to bytes when two lines are blended.
    return between(float(x) * slope + float(y), [&](int line) { return box(line, x); });
}

TEST(DirectionalBlur, SpreadsAPointOverTheLengthPlusOnePixel) {
    const auto point = [](int x, int) { return Pixel8::filled(x == 4 ? 200 : 0); };
    const auto levels = [&](float length, float lineOffset) {
        std::vector<int> row;
        for (const Pixel8 p : valuesOf(blurred(mapOf(9, 1, point), {length, 0}, true, lineOffset)))
            row.push_back(p.red());
        return row;
    };
    EXPECT_EQ(levels(0, 0), (std::vector{0, 0, 0, 0, 200, 0, 0, 0, 0}));
    EXPECT_EQ(levels(4, 0), (std::vector{0, 0, 40, 40, 40, 40, 40, 0, 0}));
    // 200 / 6.5 is 30.77, cut to 30, and the ends get 0.75 of that, 23.08.
    EXPECT_EQ(levels(5.5f, 0), (std::vector{0, 23, 30, 30, 30, 30, 30, 23, 0}));
    // The offset makes each pixel read two places to its left, which centres the point's trace on
    // 6.
    EXPECT_EQ(levels(4, 2), (std::vector{0, 0, 0, 0, 40, 40, 40, 40, 40}));
}

TEST(DirectionalBlur, MatchesAPlainModelInEveryDirection) {
    // Large enough for several strips and batches either way.
    Picture picture = noisePicture({75, 70});
    Map8 src = mapOf(75, 70, [&](int x, int y) { return std::bit_cast<Pixel8>(picture.at(x, y)); });
    src.setCrop(3, 70, 2, 66);
    src.setOrigin(2, -1);
    src.setEdgeColour(Pixel8::fromInts(255, 10, 120, 230));

    const struct {
        Vec2 vector;
        float lineOffset;
        EdgeMode x, y;
    } cases[] = {
        {{7.5f, 2}, 0, EdgeMode::Reflect, EdgeMode::Colour},
        {{-6, 6}, 3.7f, EdgeMode::Colour, EdgeMode::Wrap},
        {{2.25f, 9}, -30, EdgeMode::Wrap, EdgeMode::Repeat},
        {{5, -5.000001f}, 0, EdgeMode::Repeat, EdgeMode::Reflect},  // places that round to a whole pixel in some lanes
        {{8, 1e-6f}, 0, EdgeMode::Repeat, EdgeMode::Reflect},
        {{-90, 31}, 12, EdgeMode::Reflect, EdgeMode::Reflect},  // longer than the picture
    };
    for (const auto& c : cases) {
        for (const bool filtered : {false, true}) {
            src.setEdgeModes(c.x, c.y);
            Direction direction{.filtered = filtered, .lineOffset = c.lineOffset};
            direction.set(c.vector.x, c.vector.y);
            const Map8 expected = mapOf(75, 70, [&](int x, int y) { return reference(src, direction, x, y); });
            EXPECT_TRUE(valuesOf(blurred(src, c.vector, filtered, c.lineOffset)) == valuesOf(expected))
                << c.vector.x << ", " << c.vector.y << (filtered ? " filtered" : "");
        }
    }
}

}  // namespace
}  // namespace qv::test
