/*
 * Checks blending against pixels worked out by hand, and the colour conversions behind it against
 * their exact integer results. The blending stage reads the source from one map and the effect
 * from the map that it then overwrites, so the helper builds both afresh for each call. Calls that
 * name no pixels blend the shared source and effect, which lets the expected values of different
 * tests be compared with one another.
 */
#include "filters/blur_blend/blend.h"

#include "filters/blur_blend/colour_models.h"
#include "tests/support/maps.h"

namespace qv::test {
namespace {

using enum BlendMethod;

// The arguments run alpha, red, green, blue.
constexpr auto pixel = Pixel8::fromInts;
// Against the effect, red is higher here, alpha and blue are lower and green is equal, so swapped
// operands show in the result.
constexpr Pixel8 source = pixel(100, 200, 100, 50);
constexpr Pixel8 effect = pixel(200, 40, 100, 240);

/// On rows long enough for the vectorised loop and its remainder, which must agree.
Pixel8 blended(const BlendingSettings& settings, Pixel8 s = source, Pixel8 e = effect) {
    const Map8 sources = rowMap(std::vector(35, s));
    Map8 output = rowMap(std::vector(35, e));
    AbortRecord abort;
    runBlendingStage(sources, output, settings, abort, output.extent());
    EXPECT_EQ(*output.pixelAt(0, 0), *output.pixelAt(34, 0));
    return *output.pixelAt(0, 0);
}

int item(BlendMethod method) { return BlendingSettings::itemOf(method); }

TEST(ColourModels, KeepTheirSmallBiases) {
    // A sixth of the hue circle is 255 steps and red sits at 1, so green is 1 + 510 and blue 1 +
    // 1020. Hue 1 converts back with a green of 1; only hue 1530 gives pure red.
    EXPECT_EQ(rgbToHsv({255, 0, 0}), (Hsv{1, 255, 255}));
    EXPECT_EQ(rgbToHsv({0, 255, 0}).h, 511);
    EXPECT_EQ(rgbToHsv({0, 0, 255}).h, 1021);
    EXPECT_EQ(hsvToRgb({1, 255, 255}), (Rgb{255, 1, 0}));
    EXPECT_EQ(hsvToRgb({1530, 255, 255}), (Rgb{255, 0, 0}));
    EXPECT_EQ(rgbToYuvInt({255, 255, 255}), (Yuv{254, 0, 0}));
    EXPECT_EQ(rgbToYuvInt({255, 0, 0}), (Yuv{76, -38, 156}));
    // At 0 and 255 the level passes the fixed 10 and 250, so the varying channel is also tried as
    // the smallest and as the largest.
    for (int level = 0; level <= 255; level += 15) {
        for (const Rgb<int> c : {Rgb{250, level, 10}, Rgb{10, 250, level}, Rgb{level, 10, 250}}) {
            const Rgb back = hsvToRgb(rgbToHsv(c));
            EXPECT_LE(std::max({std::abs(back.r - c.r), std::abs(back.g - c.g), std::abs(back.b - c.b)}), 2);
        }
    }
}

// The YUV and HSV methods take the part they are named after from the source and the rest from the
// effect: Luminance joins Y 124 to U 69 and V -51, whose blue passes 255 and is clamped. Darken
// and Lighten pick a whole pixel, alpha included, and not by Y: the source has the higher Y, yet
// Darken picks it. Composite lays the effect over the source by the effect's alpha: red is 40 *
// 200/255 + 200 * 55/255, about 75.
TEST(Blending, EachMethodGivesItsHandWorkedPixel) {
    // Source: YUV (124, -37, 66), HSV (86, 191, 200). Effect: YUV (98, 69, -51), HSV (945, 212, 240).
    const std::pair<BlendMethod, Pixel8> cases[] = {{Luminance, pixel(100, 65, 126, 255)},
                                                    {Chroma, pixel(100, 173, 74, 22)},
                                                    {Hue, pixel(100, 240, 108, 40)},
                                                    {Saturation, pixel(100, 60, 113, 240)},
                                                    {Value, pixel(100, 33, 83, 200)},
                                                    {Colour, pixel(100, 240, 121, 60)},
                                                    {Darken, source},
                                                    {Lighten, effect},
                                                    {Screen, pixel(200, 209, 161, 243)},
                                                    {Multiply, pixel(100, 31, 39, 47)},
                                                    {Add, pixel(255, 240, 200, 255)},
                                                    {Subtract, pixel(0, 160, 0, 0)},
                                                    {Difference, pixel(100, 160, 0, 190)},
                                                    {Composite, pixel(222, 75, 100, 199)},
                                                    {Extrapolate, pixel(0, 255, 100, 0)},
                                                    {ChannelMin, pixel(100, 40, 100, 50)},
                                                    {ChannelMax, pixel(200, 200, 100, 240)}};
    for (const auto& [method, expected] : cases) {
        EXPECT_EQ(blended({item(method)}), expected) << int(method);
        // Halved operands with doubled gains take the float form to the same place, but for its rounding.
        const Pixel8 gained = blended({item(method), 50, 200, 200}, pixel(50, 100, 50, 25), pixel(100, 20, 50, 120));
        for (const Channel c : {Channel::Alpha, Channel::Red, Channel::Green, Channel::Blue})
            EXPECT_NEAR(gained[c], expected[c], 2) << int(method);
    }
    // A grey source has no hue to give: the result is grey at the effect's value, 200, with the
    // source's alpha.
    EXPECT_EQ(blended({item(Hue)}, pixel(9, 100, 100, 100), pixel(0, 200, 0, 0)), pixel(9, 200, 200, 200));
    // Both pixels have a colour sum of 60 and a largest channel of 30; on such a tie the effect is
    // taken.
    EXPECT_EQ(blended({item(Darken)}, pixel(1, 10, 20, 30), pixel(2, 30, 20, 10)), pixel(2, 30, 20, 10));
}

TEST(Blending, TheAmountFadesTheResultOrAnOperand) {
    // The amount runs from the source at 0 through the method's full result at 50 to the effect at
    // 100. At 25, red is half way from 200 to 160, which is 180; at 75, half way from 160 to 40,
    // which is 100.
    EXPECT_EQ(blended({item(Difference), 0}), source);
    EXPECT_EQ(blended({item(Difference), 25}), pixel(100, 180, 50, 120));
    // Just off the middle still counts as the middle: a plain fade would bring red down to about
    // 159.3.
    EXPECT_EQ(blended({item(Difference), 50.3f}), pixel(100, 160, 0, 190));
    EXPECT_EQ(blended({item(Difference), 75}), pixel(150, 100, 50, 215));
    // The first gain belongs to the operand at the 100 end of the amount, the second to the one at
    // the 0 end.
    EXPECT_EQ(blended({item(Difference), 100, 50}), pixel(100, 20, 50, 120));
    // Half way between the two is (150, 120, 100, 145).
    EXPECT_EQ(blended({item(ChannelMax), 25}), pixel(150, 200, 100, 145));
    // Here an operand is faded before the method runs: the source moves half way to the effect,
    // and red is then min(120, 40).
    EXPECT_EQ(blended({item(ChannelMin), 75}), pixel(150, 40, 100, 145));
    EXPECT_EQ(blended({item(Luminance), 25, 200, 50}).alpha(), 50);
    // Composite has swapped its operands, and the amount and the gains stay with their places.
    EXPECT_EQ(blended({item(Composite), 0}), effect);
    EXPECT_EQ(blended({item(Composite), 0, 100, 50}), pixel(100, 20, 50, 120));
    EXPECT_EQ(blended({item(Composite), 100, 50}), pixel(50, 100, 50, 25));
}

TEST(Blending, MixTruncatesEachShareUnlessItMustClamp) {
    const Pixel8 odd = Pixel8::filled(101);
    // Half of 101 is 50.5, cut to 50 in each share, so two equal pixels mix to 100.
    EXPECT_EQ(blended({BlendingSettings::mix, 50}, odd, odd), Pixel8::filled(100));
    EXPECT_EQ(blended({BlendingSettings::mix, 100, 150}), pixel(255, 60, 150, 255));
    EXPECT_EQ(blended({BlendingSettings::mix, 0}), source);
    // With no method chosen the output keeps the effect, even at an amount of 0.
    EXPECT_EQ(blended({BlendingSettings::none, 0}), effect);
}

TEST(Blending, WithoutAMethodTheOperationIsALogicalOne) {
    const Map8 a = rowMap<Pixel8>({pixel(255, 255, 0, 128)});
    const Map8 b = rowMap<Pixel8>({pixel(128, 255, 255, 128)});
    Map8 result(1, 1);
    BlendOperation blend;
    blend.run(a, b, result);
    // And is a product, not a bitwise operation: 128 * 128 / 255 gives 64.
    EXPECT_EQ(*result.pixelAt(0, 0), pixel(128, 255, 0, 64));
    blend.setLogic(LogicOp::Xor);
    blend.setBlend(0.25f);
    blend.run(a, b, result);
    // Xor is a + b - 2ab/255, so alpha gives 127. A blend of 0.25 stops half way from the first
    // operand to that: (255 + 127) / 2 = 191.
    EXPECT_EQ(*result.pixelAt(0, 0), pixel(191, 127, 127, 127));
}

}  // namespace
}  // namespace qv::test
