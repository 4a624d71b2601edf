/*
 * Checks the matte's path from alpha through blur and hardness curve to output levels, and the
 * sampling of a finished matte. Most cases use a single row, where results can be worked out by
 * hand; a size of zero leaves the curve on its own.
 */
#include "filters/matte_warp/matte_processor.h"

#include "tests/support/maps.h"

namespace qv::test {
namespace {

using enum MatteProcessing;
using Levels = std::vector<int>;

Map8 alphaRow(const Levels& alphas) {
    return mapOf(int(alphas.size()), 1, [&](int x, int) { return Pixel8::fromInts(alphas[x], 0, 0, 0); });
}

Levels processed(const Map8& matte, int width, const MatteSettings& settings) {
    IntMap output(width, 1);
    MatteProcessor(settings).run(matte, output);
    return valuesOf(output);
}

TEST(MatteProcessor, CurvesSharpenWithHardness) {
    const struct {
        MatteProcessing processing;
        float hardness;
        Levels expected;
    } cases[] = {
        {Shrink, 0, {0, 1, 127, 128, 254, 255}},  {Shrink, 0.5f, {0, 0, 63, 64, 253, 255}},
        {Shrink, 1, {0, 0, 0, 0, 0, 255}},        {Grow, 0.5f, {0, 2, 191, 192, 255, 255}},
        {Grow, 1, {0, 255, 255, 255, 255, 255}},  {Halo, 0, {0, 2, 255, 255, 2, 0}},
        {Halo, 1, {0, 255, 255, 255, 255, 0}},    {HaloInner, 1, {0, 1, 127, 128, 254, 0}},
        {HaloOuter, 1, {0, 254, 128, 127, 1, 0}},
    };
    // The inputs lie symmetrically about the middle, so mirrored curves show. Shrink at 0.5
    // matches v * v / 255: 127 gives 63.25, cut to 63. Grow is 255 minus Shrink of 255 - v, so 127
    // gives 255 - 64 = 191.
    const Map8 matte = alphaRow({0, 1, 127, 128, 254, 255});
    for (const auto& [processing, hardness, expected] : cases) {
        EXPECT_EQ(processed(matte, 6, {.processing = processing, .size = Vec2::zero, .hardness = hardness}), expected)
            << int(processing) << " at " << hardness;
    }
}

TEST(MatteProcessor, TheBlurredMatteContinuesByTheEdgeModes) {
    // Taps of 0.0611, 0.8778 and 0.0611, on a window of two pixels that lies at x = 2 and 3.
    const MatteSettings blurOnly{.size = {1, 0}, .hardness = 0};
    Map8 matte = alphaRow({99, 0, 255, 99});
    matte.setCrop(1, 2, 0, 0);
    matte.setOrigin(1, 0);
    matte.setEdgeColour(Pixel8::fromInts(0, 90, 100, 112));

    matte.setEdgeModes(EdgeMode::Reflect, EdgeMode::Reflect);
    EXPECT_EQ(processed(matte, 6, blurOnly), (Levels{239, 16, 16, 239, 239, 16}));
    matte.setEdgeModes(EdgeMode::Colour, EdgeMode::Colour);
    // The edge colour counts as 100, not as its alpha of 0. Inside, 0.0611 * (100 + 255) gives 22.
    // At x = 1 the result is 100 and not 94, because places outside the window take the edge value
    // instead of being blurred with their neighbours.
    EXPECT_EQ(processed(matte, 6, blurOnly), (Levels{100, 100, 22, 230, 100, 100}));
}

TEST(MatteProcessor, TheHorizontalSizeStopsAtTwiceTheWidth) {
    const Map8 matte = alphaRow({255, 255, 0});
    const auto blurred = [&](float size) { return processed(matte, 3, {.size = {size, 0}, .hardness = 0}); };
    // Twice the width of 3 is 6. The second check shows that the limit does not set in earlier.
    EXPECT_EQ(blurred(500), blurred(6));
    EXPECT_NE(blurred(6), blurred(5));
}

TEST(MatteProcessor, SamplesOfAMatteKeepTheirFraction) {
    IntMap matte = rowMap<int>({10, 11});
    matte.setEdgeColour(20);
    EXPECT_EQ(sampleMatteRect(matte, 0.5f, 0, 1.5f, 1), 10.5f);
    // Half of the rectangle lies on the 11 and half on the edge value 20.
    EXPECT_EQ(sampleMatteRect(matte, 1.5f, 0, 2.5f, 1), 15.5f);
}

}  // namespace
}  // namespace qv::test
