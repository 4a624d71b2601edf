/*
 * Checks that sampling whole rows of points gives what single reads of the map give, and that the
 * mip image builds, crops and blends its levels as expected. Random and extreme points go through
 * maps with awkward crops, origins and edge modes. The row samplers must agree exactly with the
 * single reads, while blended mip samples need only come close to a model written out with
 * logarithms.
 */
#include "filters/matte_warp/filtered_sampler.h"

#include <gtest/gtest.h>

#include <random>

#include "imaging/random.h"
#include "imaging/sampling.h"
#include "tests/support/maps.h"

namespace qv::test {
namespace {

constexpr EdgeMode edgeModes[] = {EdgeMode::Colour, EdgeMode::Repeat, EdgeMode::Reflect, EdgeMode::Wrap};

Map8 noiseMap(int width, int height) {
    return mapOf(width, height, [&](int x, int y) { return Pixel8{noiseHash(x + y * width) * 3}; });
}

/// Cropped and moved, with two different edge modes.
Map8 awkwardView(const Map8& map, EdgeMode modeX) {
    // On the smallest maps these bounds run backwards: a width of 3 asks for columns 2 to -1. The
    // tests compare two ways of reading the same view, so they need no particular window there.
    Map8 view = map.view();
    view.setCrop(2, map.width() - 4, 1, map.height() - 3);
    view.setOrigin(-3, 2);
    // The vertical axis takes the next mode, and the remainder brings the last one back to the
    // first.
    view.setEdgeModes(modeX, EdgeMode((int(modeX) + 1) % 4));
    view.setEdgeColour(Pixel8::fromInts(40, 250, 10, 130));
    return view;
}

/// Whole vectors well inside a map of 30 x 20 or more, then points all around it, then absurd ones.
PointRow testPoints() {
    // An odd count leaves a remainder whenever points are taken several at a time.
    PointRow row(403);
    std::mt19937 random(1);
    for (int i = 0; i < 403; ++i) {
        std::uniform_real_distribution<float> place(i < 64 ? 5 : -90, i < 64 ? 15 : 90);
        row.x[i] = place(random);
        row.y[i] = place(random);
    }
    // The extreme x values take places 380 to 385 and the extreme y values 396 to 400, so each
    // meets an ordinary value on the other axis. The mip test stops at 371 points to stay clear of
    // them.
    std::ranges::copy(std::array{NAN, INFINITY, -1e20f, 5e6f, -4e6f, -0.5f}, row.x.begin() + 380);
    std::ranges::copy(std::array{NAN, -INFINITY, 3e9f, 4e6f, -0.5f}, row.y.begin() + 396);
    return row;
}

// A rectangle without area. Pixel centres lie at halves, so (3.5, 3.5) gives pixel (3, 3)
// unblended.
Pixel4f bilinearAt(const Map8& map, float x, float y) { return map.sampleRect(x, y, x, y); }

testing::AssertionResult nearColour(Pixel4f actual, Pixel4f expected) {
    const Pixel4f d = actual - expected;
    // A NaN in any channel makes this comparison false, and so counts as a failure.
    if (std::abs(d.a) + std::abs(d.r) + std::abs(d.g) + std::abs(d.b) < 0.01f) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "red is " << actual.r << ", not " << expected.r;
}

TEST(FilteredSampler, ReadsRunsAsTheMapReadsSinglePoints) {
    const Map8 stored[] = {noiseMap(30, 20), noiseMap(3, 1), noiseMap(2, 2), noiseMap(1, 5)};
    const PointRow row = testPoints();
    const int count = row.points().count;
    std::vector<Map8> maps;
    for (const Map8& pixels : stored) {
        for (const EdgeMode mode : edgeModes) maps.push_back(awkwardView(pixels, mode));
    }
    for (const Map8& map : maps) {
        std::vector<Pixel8> down(count), towardZero(count), bilinear(count);
        ColourRow colours(count);
        sampleNearest(map, row.points(), down.data());
        sampleNearest(map, row.points(), towardZero.data(), Rounding::TowardZero);
        sampleBilinear(map, row.points(), bilinear.data());
        sampleBilinear(map, row.points(), colours);
        for (int i = 0; i < count; ++i) {
            // The map number is four times the place in `stored` plus the place in `edgeModes`: 6
            // is the 3 x 1 map with Reflect.
            SCOPED_TRACE(testing::Message() << "map " << &map - maps.data() << " at " << row.x[i] << ", " << row.y[i]);
            // Limited first, because NaN or 3e9 has no int to convert to. Floor and cut then
            // differ only below zero: -0.5 gives -1 for one and 0 for the other.
            const float x = limitCoordinate(row.x[i]), y = limitCoordinate(row.y[i]);
            ASSERT_EQ(down[i], map.pixelOrEdge(floorToInt(x), floorToInt(y)));
            ASSERT_EQ(towardZero[i], map.pixelOrEdge(toInt(x), toInt(y)));
            ASSERT_EQ(colours[i], bilinearAt(map, row.x[i], row.y[i]));
            ASSERT_EQ(bilinear[i], Pixel8::fromPixel4f(colours[i]));
        }
    }
}

// The first block averages columns 0 to 2 and rows 0 and 1, 50.5, cut to 50. Level 2 averages the
// four cut values with equal weight, 454 / 4 = 113.5, although the wide blocks stand for more
// pixels.
TEST(MipImage, HalvesByTruncatedAveragesWithOneWideBlockOnAnOddAxis) {
    const Map8 source = mapOf(5, 4, [](int x, int y) { return Pixel8::filled(50 * x + y); });
    const MipImage mip(source);
    ASSERT_EQ(mip.levelCount(), 3);
    // Columns 0 to 2, then 3 and 4.
    EXPECT_EQ(valuesOf(mip.level(1)),
              (std::vector{Pixel8::filled(50), Pixel8::filled(175), Pixel8::filled(52), Pixel8::filled(177)}));
    EXPECT_EQ(valuesOf(mip.level(2)), std::vector{Pixel8::filled(113)});

    const Map8 column = mapOf(1, 7, [](int, int) { return Pixel8::filled(255); });
    const MipImage thin(column);
    ASSERT_EQ(thin.levelCount(), 3);
    // The axis of one pixel stays at one while the other goes from 7 to 3. Full white must not
    // lose a level to rounding.
    EXPECT_EQ(valuesOf(thin.level(1)), std::vector(3, Pixel8::filled(255)));
}

TEST(MipImage, FollowsItsCropWindowAndEdges) {
    const Map8 source = mapOf(8, 8, [](int x, int) { return Pixel8::filled(x < 4 ? 10 : 200); });
    MipImage mip(source);
    mip.setCrop(4, 7, 0, 7);
    // The footprint is wider than the map and centred on column 6. An average that still held the
    // columns outside the crop would be 105.
    EXPECT_EQ(mip.sampleRect(-2, -4, 14, 12).r, 200);
    mip.setEdgeColour(Pixel8::filled(77));
    EXPECT_EQ(mip.sampleRect(-6, -4, 10, 12).r, 77) << "the centre lies left of the window";
    mip.setEdgeModes(EdgeMode::Repeat, EdgeMode::Repeat);
    EXPECT_EQ(mip.sampleBox(2, 4, 3, 3).r, 200);
}

// The model measures size against the width alone, and u and v are fractions of the cropped
// window.
Pixel4f referenceSample(const MipImage& mip, float x, float y, float size) {
    const Map8& source = mip.level(0);
    const float u = (x - float(source.xAxis.first + source.xAxis.origin)) / float(source.xAxis.count);
    const float v = (y - float(source.yAxis.first + source.yAxis.origin)) / float(source.yAxis.count);
    const int last = mip.levelCount() - 1;
    if (size <= 1) return bilinearAt(source, x, y);
    if (size >= float(source.width()))
        return Pixel4f::fromPixel8(mip.level(last).pixelOrEdge(floorToInt(u), floorToInt(v)));
    const auto read = [&](int index) {
        const Map8& level = mip.level(index);
        // Level 0 is read in the map's own coordinates, with its crop and origin; the others are
        // read by fractions of the window.
        return index ? bilinearAt(level, u * float(level.width()), v * float(level.height())) : bilinearAt(level, x, y);
    };
    // Size 1 falls on level 0 and the full width on the last level. With a width of 64 and last =
    // 6, size 8 gives 3. Sizes from the width up have returned already, as no further level is
    // left to blend with.
    const auto place = float(last * std::log(double(size)) / std::log(source.width()));
    return Pixel4f::lerp(read(toInt(place)), read(toInt(place) + 1), place - std::floor(place));
}

TEST(MipImage, BlendsTheTwoLevelsNearestToEachFootprint) {
    const Map8 stored = noiseMap(45, 26);
    constexpr int count = 371;
    const PointRow centres = testPoints();
    PointRow from(count), to(count);
    // 7 and 17 share no factor, so all exponents from 0 to 16 occur and the half sides run from
    // 0.1 to about 66, past both ends of the level range.
    const auto halfSide = [](int i) { return 0.1f * std::pow(1.5f, float(i * 7 % 17)); };
    for (int i = 0; i < count; ++i) {
        // Odd boxes have no height; even ones are narrow and upside down. The size must therefore
        // come from the longer side, whatever its sign.
        const Vec2 half = i % 2 ? Vec2{halfSide(i), 0} : Vec2{0.05f, -halfSide(i)};
        from.x[i] = centres.x[i] - half.x, to.x[i] = centres.x[i] + half.x;
        from.y[i] = centres.y[i] - half.y, to.y[i] = centres.y[i] + half.y;
    }
    for (const EdgeMode mode : edgeModes) {
        MipImage mip(awkwardView(stored, mode));
        mip.footprintScale = 0.75f;
        ColourRow boxes(count), uniform(count);
        mip.sample(Footprints::ofBoxes(from.points(), to.points()), boxes);
        // A size of 4 times the scale of 0.75 makes the 3 expected below.
        mip.sample(centres.points(0, count), 4, uniform);
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(nearColour(boxes[i], referenceSample(mip, centres.x[i], centres.y[i], 1.5f * halfSide(i))))
                << i;
            ASSERT_TRUE(nearColour(uniform[i], referenceSample(mip, centres.x[i], centres.y[i], 3))) << i;
        }
    }
}

TEST(MipImage, TakesAFootprintThatIsNotANumberForOneAndSuchACentreForZero) {
    const Map8 source = noiseMap(8, 8);
    MipImage mip(source);
    // With x taken as 0, the sample lies midway between column 0 and the edge colour outside it.
    EXPECT_EQ(mip.sampleRect(NAN, 3, NAN, 4), Pixel4f::fromPixel8(*source.pixelAddress(0, 3)) * 0.5f)
        << "half the edge colour, which is 0";
    mip.footprintScale = NAN;
    EXPECT_EQ(mip.sampleRect(1, 1, 6, 6), bilinearAt(source, 3.5f, 3.5f));
}

}  // namespace
}  // namespace qv::test
