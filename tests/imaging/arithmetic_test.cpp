/*
 * Pins down the small arithmetic that the imaging code is built on: conversions, clamping, logic
 * operations, matrices, roots, hashes and a list. The inputs sit at the limits, such as NaN,
 * values beyond an int or a double root, where results depend on a chosen rule. Most expectations
 * are exact, as a small change in rounding would change pictures.
 */
#include <climits>

#include "imaging/bytes.h"
#include "imaging/fuzzy.h"
#include "imaging/kernel.h"
#include "imaging/list.h"
#include "imaging/matrix.h"
#include "imaging/random.h"
#include "imaging/simd.h"
#include "tests/support/maps.h"

namespace qv::test {
namespace {

TEST(Conversions, AreDefinedForEveryFloatAndAlikeInLanes) {
    struct Case {
        float x;
        int truncated, floor, ceiling;
    };
    // Whatever does not fit an int, NaN included, becomes INT_MIN in all three functions.
    const Case cases[] = {{2, 2, 2, 2},
                          {2.1f, 2, 2, 3},
                          {-2, -2, -2, -2},
                          {-2.5f, -2, -3, -2},
                          {3e9f, INT_MIN, INT_MIN, INT_MIN},
                          {-3e9f, INT_MIN, INT_MIN, INT_MIN},
                          {INFINITY, INT_MIN, INT_MIN, INT_MIN},
                          {NAN, INT_MIN, INT_MIN, INT_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(std::tuple(toInt(c.x), floorToInt(c.x), ceilToInt(c.x)), std::tuple(c.truncated, c.floor, c.ceiling))
            << c.x;
        // Volatile, so the compiler cannot work out the conversion beforehand and the lanes really
        // perform it.
        volatile float unknown = c.x;
        int inLane = 0;
        simd::dispatch(
            [&](auto lanes) { inLane = simd::convert<std::int32_t>(simd::splat<simd::Floats<lanes>>(unknown))[1]; });
        EXPECT_EQ(inLane, c.truncated) << c.x;
    }
    EXPECT_EQ(limitCoordinate(NAN), 0);
    EXPECT_EQ(limitCoordinate(-INFINITY), -0x1p30f);
    // The reciprocal, 1e38, would still fit a float, but so small a divisor counts as zero.
    EXPECT_EQ(safeReciprocal(1e-38f), 0);
}

TEST(Pixels, ClampsTestTheTruncatedValueAndPlainStoresWrap) {
    // 255.9 and -0.7 truncate to 255 and 0, which are in range, while 256 and -1 are really
    // clamped.
    EXPECT_EQ(Pixel8::clamped({255.9f, 256, -0.7f, -1}), Pixel8::fromInts(255, 255, 0, 0));
    // A plain store keeps the low eight bits: 300 - 256 = 44.
    EXPECT_EQ(Pixel8::fromPixel4f({300, 1.9f, 0, 0}), Pixel8::fromInts(44, 1, 0, 0));
    EXPECT_EQ(Pixel8::filled(200) + Pixel8::filled(100), Pixel8::filled(44));
    // Truncated, 255.7 is within the limit, so it passes with its fraction; 256.2 is not and
    // becomes 255.
    EXPECT_EQ(clampFloat(255.7f, 0, 255), 255.7f);
    EXPECT_EQ(clampFloat(256.2f, 0, 255), 255);
    EXPECT_EQ(multiplyToPixel8({255, 255, 255, 255}, {255, 0, 255, 0}), Pixel8::fromInts(255, 0, 255, 0));
    EXPECT_EQ(std::bit_cast<HostColour>(Pixel8::fromInts(1, 2, 3, 4)), argb(1, 2, 3, 4));
}

TEST(Fuzzy, OperationsFollowTheirTruthTables) {
    const Pixel4f a{0, 0, 255, 255};
    const Pixel4f b{0, 255, 0, 255};
    // The four channels of `a` and `b` hold the four combinations of false and true, so one call
    // gives a whole table. The fourth, 0 0 1 0, is true only for `a` without `b`.
    const Pixel4f tables[] = {{0, 0, 0, 1}, {0, 1, 1, 1}, {0, 1, 1, 0}, {0, 0, 1, 0}, {0, 1, 0, 0},
                              {1, 0, 0, 0}, {1, 0, 0, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {1, 1, 1, 0}};
    for (int op = 0; op < 10; ++op) EXPECT_EQ(fuzzy(LogicOp(op), a, b, 255), tables[op] * 255) << op;
    EXPECT_EQ(fuzzyAnd(Pixel8::filled(255), Pixel8::filled(128), 255), Pixel8::filled(128));
}

TEST(Matrix, StepsApplyInOrderAndInvert) {
    const Matrix3 m = Matrix3().translate(5, 7).rotate(pi / 2).scale(2, 3).shear(1, 2);
    // (1, 0) -> (6, 7) -> (-7, 6) -> (-14, 18) -> (4, 26)
    const Vec2 p = m.transform({1, 0});
    EXPECT_LT((p - Vec2{4, 26}).length(), 1e-4f);
    EXPECT_LT((m.inverted().transform(p) - Vec2{1, 0}).length(), 1e-4f);
    EXPECT_EQ(Matrix3().translate(5, 7).multiply(Matrix3().scale(2, 3)), Matrix3().translate(5, 7).scale(2, 3));
    // The determinant of 1e-8 counts as zero, and the identity is returned in place of an inverse.
    EXPECT_EQ(Matrix3().scale(1e-4f, 1e-4f).inverted(), Matrix3::identity);
}

TEST(Quadratic, HasNoSolutionForADoubleRoot) {
    // The larger root comes first.
    EXPECT_EQ(solveQuadratic(1, -3, 2), std::pair(2.0f, 1.0f));
    // Without a square term, the single root of 2x - 4 is given twice.
    EXPECT_EQ(solveQuadratic(0, 2, -4), std::pair(2.0f, 2.0f));
    EXPECT_FALSE(solveQuadratic(1, 2, 1));
    EXPECT_FALSE(solveQuadratic(0, 0, 5));
}

TEST(SmallFunctions, GiveTheirKnownValues) {
    std::uint32_t state = 0;
    EXPECT_EQ(nextRandom15(state), 220);
    EXPECT_EQ(std::tuple(noiseHash(0), noiseHash(1), noiseHash(2)), std::tuple(1376312589u, 1316808037u, 758455919u));
    // The integral of exp(-x * x) from -1 to 1, not scaled to a total of 1.
    EXPECT_NEAR(GaussianKernel(100, 1).integrate(-1, 1), 1.4936, 1e-4);
    EXPECT_EQ(compareStrings("abc", "abd"), -1);
    // Characters compare as signed, so 0xE9 is negative and sorts before the letters.
    EXPECT_EQ(compareStrings("\xE9", "a"), -1);
    EXPECT_EQ(compareStrings(duplicateString("same").get(), "same"), 0);
    EXPECT_EQ(Vec3::zero.normalised(), Vec3::zero);
    EXPECT_EQ((Vec3{3, 0, 4}.normalised()), (Vec3{0.6f, 0, 0.8f}));
}

TEST(List, AWalkGoesOnFromThePreviousNodeAfterARemoval) {
    int items[] = {0, 1, 2, 3};
    List<int> list;
    for (int& item : items) list.append(&item);
    list.rewind();
    list.nextNode();
    list.nextNode();
    EXPECT_TRUE(list.remove(&items[2]));
    // The two steps handed out 0 and 1. Removing 2, which was next, sets the walk back to the node
    // before it, so 1 comes a second time and then 3.
    std::vector<int> rest;
    while (const auto* node = list.nextNode()) rest.push_back(*node->item);
    EXPECT_EQ(rest, (std::vector{1, 3}));
}

}  // namespace
}  // namespace qv::test
