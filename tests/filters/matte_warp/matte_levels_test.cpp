/*
 * Checks how a matte's alpha or luminance is stretched between two clip levels into 0 to 255. Each
 * case runs the operation on one row of pixels and compares whole levels, so cutting and clamping
 * show directly.
 */
#include "filters/matte_warp/matte_levels.h"

#include "tests/support/maps.h"

namespace qv::test {
namespace {

using Levels = std::vector<int>;

Levels levelsOf(const Map8& source, int width, LevelsChannel channel, int low, int high) {
    IntMap levels(width, 1);
    MatteLevelsOperation operation(channel, low, high);
    operation.singleThread = true;
    operation.run(source, levels);
    return valuesOf(levels);
}

Levels alphaLevels(const Levels& alphas, int low, int high) {
    const Map8 source = mapOf(int(alphas.size()), 1, [&](int x, int) { return Pixel8::fromInts(alphas[x], 9, 9, 9); });
    return levelsOf(source, source.width(), LevelsChannel::Alpha, low, high);
}

TEST(MatteLevels, StretchesBetweenTheClipLevelsInEitherOrder) {
    // 127 lies 102 above the low level in a span of 204, which makes 127.5, cut to 127.
    EXPECT_EQ(alphaLevels({0, 25, 127, 230}, 25, 229), (Levels{0, 0, 127, 255}));
    EXPECT_EQ(alphaLevels({0, 25, 127, 230}, 229, 25), (Levels{255, 255, 127, 0}));
    EXPECT_EQ(alphaLevels({0, 80, 255}, 80, 80), (Levels{0, 0, 0}));
}

// Each high level is tried because a scale of 255 / high can round so that the product falls just
// short of 255.
TEST(MatteLevels, TheHighLevelAlwaysReachesFullScale) {
    for (int high = 1; high <= 255; ++high) {
        EXPECT_EQ(alphaLevels({high}, 0, high), Levels{255}) << high;
        EXPECT_EQ(levelsOf(rowMap<Pixel8>({Pixel8::filled(high)}), 1, LevelsChannel::Luminance, 0, high), Levels{255});
    }
}

TEST(MatteLevels, LuminanceKeepsItsFractionButInTheEdgeColour) {
    const Pixel8 colour = Pixel8::fromInts(0, 10, 11, 11);
    Map8 source = rowMap<Pixel8>({colour});
    source.setEdgeColour(colour);
    // The scale is 255 / 51 = 5. The pixel's 53 needs a luminance above 10.6, while the second
    // output lies outside the source and gets 50 from a luminance cut to 10.
    EXPECT_EQ(levelsOf(source, 2, LevelsChannel::Luminance, 0, 51), (Levels{53, 50}));
}

}  // namespace
}  // namespace qv::test
