/*
 * Checks Q_Soften against pictures built from ReferenceBlur, a blur of single planes. `soften`
 * renders the noise picture with a given set of changes to Radius 7.5, and `withBlurred` builds
 * the expected picture by blurring the listed channels and copying the others. The later tests
 * start from the same two and add what the effect does around the blur: conversion to luminance
 * and chroma, sharpening, scaling of the radii, crops, blending and the treatment of alpha.
 */
#include "tests/support/reference_blur.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

constexpr Size size{23, 19};
const Picture input = noisePicture(size);

using Byte = std::uint8_t HostColour::*;
// Pointers to members let a test pass the channels to blur as data.
constexpr Byte alpha = &HostColour::alpha, red = &HostColour::red, green = &HostColour::green, blue = &HostColour::blue;

// Beyond its edges the picture goes on with its outermost pixels: x = -3 reads column 0, and x =
// 30 reads column 22.
HostColour repeated(int x, int y) {
    return input.at(std::clamp(x, 0, size.width - 1), std::clamp(y, 0, size.height - 1));
}

/// What Radius 7.5 does to a plane.
ReferenceBlur defaultBlur() { return {size.width, size.height, 2.5f, 2.5f}; }

Picture withBlurred(const std::vector<Byte>& channels, const ReferenceBlur& blur = defaultBlur()) {
    Picture result = input;
    for (const Byte channel : channels) {
        // The plane is taken from `input` and not from `result`, so the order of `channels` makes
        // no difference.
        const auto plane = blur([&](int x, int y) { return repeated(x, y).*channel; });
        result = pictureOf(size, [&](int x, int y) {
            HostColour c = result.at(x, y);
            c.*channel = std::uint8_t(plane(x, y));
            return c;
        });
    }
    return result;
}

Picture soften(const Settings& settings) {
    return Rig("Q_Soften", input, {"Radius=7.5", "Process Alpha=Yes"}).set(settings).render();
}

TEST(Soften, BlursTheChosenBytesAndKeepsTheRest) {
    const std::pair<std::string, std::vector<Byte>> cases[] = {{"RGBA", {alpha, red, green, blue}},
                                                               {"RGB", {red, green, blue}},
                                                               {"Red", {red}},
                                                               {"Green", {green}},
                                                               {"Blue", {blue}},
                                                               {"Alpha", {alpha}}};
    for (const auto& [set, channels] : cases)
        EXPECT_TRUE(samePicture(soften({"Channels=" + set}), withBlurred(channels))) << set;
}

TEST(Soften, GreyIsTheBlurredRedChannel) {
    // Grey is expected to cut levels down, unlike the other channel sets, hence a blur of its own
    // with `truncating` set.
    ReferenceBlur blur = defaultBlur();
    blur.truncating = true;
    const auto level = blur([](int x, int y) { return repeated(x, y).red; });
    const auto expected = [&](int x, int y) {
        return argb(input.at(x, y).alpha, level(x, y), level(x, y), level(x, y));
    };
    EXPECT_TRUE(samePicture(soften({"Channels=Grey"}), pictureOf(size, expected)));
}

TEST(Soften, YuvSetsBlurTheirFieldsAtHalfScale) {
    const auto field = [](int r, int g, int b, bool blurred) -> std::function<double(int, int)> {
        const auto exact = [=](int x, int y) {
            const HostColour c = repeated(x, y);
            // The weights are in 4096ths. Those of luminance add up to 4095, so white gives 255 *
            // 4095 >> 12 = 254; those of U and V add up to 0, so a grey has no chroma. The shift
            // rounds negative sums down.
            return (r * c.red + g * c.green + b * c.blue) >> 12;
        };
        if (!blurred) return exact;
        // A field can be negative, so it is blurred as (v + 255) / 2, which fits 0 to 255, and
        // brought back after. That costs the lowest bit: -100 becomes 155 / 2 = 77 and returns as
        // -101. Fields that are not blurred skip this and stay exact.
        return [plane = defaultBlur()([&](int x, int y) { return (exact(x, y) + 255) / 2; })](int x, int y) {
            return 2 * plane(x, y) - 255;
        };
    };
    for (const std::string set : {"Luminance", "Chroma", "U", "V"}) {
        const auto luma = field(1224, 2403, 468, set == "Luminance");
        const auto u = field(-603, -1184, 1787, set == "U" || set == "Chroma");
        const auto v = field(2518, -2107, -411, set == "V" || set == "Chroma");
        const auto expected = [&](int x, int y) {
            const auto level = [&](float ky, float ku, float kv) {
                return std::clamp(int(ky * luma(x, y) + ku * u(x, y) + kv * v(x, y)), 0, 255);
            };
            return argb(input.at(x, y).alpha, level(1.0001f, 0.00014135384f, 1.1401706f),
                        level(1.0001f, -0.3958304f, -0.5809656f), level(1.0001001f, 2.0292995f, -0.0000229211f));
        };
        EXPECT_TRUE(samePicture(soften({"Channels=" + set}), pictureOf(size, expected))) << set;
    }
}

TEST(Soften, SharpenMirrorsTheBlurAboutTheSource) {
    const Picture blurred = withBlurred({red});
    const auto expected = [&](int x, int y) {
        HostColour c = input.at(x, y);
        // The difference from the blur is added to the source: 200 over a blur of 180 gives 220,
        // and 250 over 200 gives 300, held at 255.
        c.red = std::uint8_t(std::clamp(2 * c.red - blurred.at(x, y).red, 0, 255));
        return c;
    };
    EXPECT_TRUE(samePicture(soften({"Mode=Sharpen", "Channels=Red"}), pictureOf(size, expected)));
}

TEST(Soften, AspectDownsamplingAndPixelAspectScaleTheRadii) {
    Rig rig("Q_Soften", input, {"Radius=24", "Aspect=25", "Channels=Red", "Process Alpha=Yes"});
    rig.instance.options = {.downsample = 2, .pixelAspect = {2, 1}};
    // A third of Radius is 8, and downsampling halves it to 4. Pixels twice as wide as high halve
    // the horizontal radius to 2, and Aspect=25 takes a quarter off the vertical one, leaving 3.
    EXPECT_TRUE(samePicture(rig.render(), withBlurred({red}, {size.width, size.height, 2, 3})));
}

TEST(Soften, CropsCountFromTheLeftAndTheBottom) {
    // Columns 5 to 17, and rows 9 to 18.
    const Picture cropped = soften({"Radius=0", "Left=25", "Right=75", "Top=50", "X Method=Wrap", "Y Method=Colour",
                                    "Edge Colour=#102030", "Edge Colour Alpha=64"});
    const auto expected = [](int x, int y) {
        // The colour wins above row 9 even in columns that X would wrap. Below, column 4 is -1
        // from the window's start and wraps to its last column, 17.
        return y < 9 ? argb(64, 0x10, 0x20, 0x30) : input.at(5 + referenceIndex(x - 5, 13, EdgeMode::Wrap), y);
    };
    EXPECT_TRUE(samePicture(cropped, pictureOf(size, expected)));
}

TEST(Soften, AlphaTakenFromTheSourceCoversTheFrameThroughItsCrops) {
    // Columns 5 to 17 and rows 9 to 18 lie in the crop window; the host asks for a corner outside it.
    const auto expected = [](int x, int y) {
        const bool inside = x >= 5 && x <= 17 && y >= 9;
        return inside ? input.at(x, y).alpha : 64;
    };
    for (const std::string way : {"Channels=RGB", "Process Alpha=No"}) {
        // `way` comes last, so Process Alpha=No replaces the Yes before it.
        Rig rig("Q_Soften", input, {"Radius=7.5", "Process Alpha=Yes", way});
        rig.set({"Left=25", "Right=75", "Top=50", "X Method=Colour", "Y Method=Colour", "Edge Colour Alpha=64"});
        // The small extent must not limit the result: the loop below checks alpha over the whole
        // frame.
        rig.instance.options.extent = HostRect{0, 0, 3, 3};
        const Picture output = rig.render();
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x)
                ASSERT_EQ(int(output.at(x, y).alpha), expected(x, y)) << way << " at " << x << ", " << y;
        }
    }
}

TEST(Soften, BlendsWithTheSourceAndThenTreatsAlpha) {
    const Picture blurred = withBlurred({alpha, red, green, blue});
    for (const std::string mode : {"Yes", "No", "Opaque"}) {
        const auto expected = [&](int x, int y) {
            // Subtract takes the blur from the source and stops at 0: 120 less 100 is 20, and 100
            // less 120 is 0. Alpha is blended this way with Yes alone.
            const auto less = [&](Byte c) { return std::max(input.at(x, y).*c - blurred.at(x, y).*c, 0); };
            return argb(mode == "Yes"  ? less(alpha)
                        : mode == "No" ? input.at(x, y).alpha
                                       : 255,
                        less(red), less(green), less(blue));
        };
        EXPECT_TRUE(samePicture(soften({"Method=Subtract", "Process Alpha=" + mode}), pictureOf(size, expected)))
            << mode;
    }
}

}  // namespace
}  // namespace qv::test
