#include "tests/support/rig.h"

namespace qv::test {
namespace {

constexpr Size size{24, 20};

/// A box of 10 x 8 pixels, grown by these margins.
Picture box(int marginX, int marginY) {
    return pictureOf(size, [=](int x, int y) {
        return grey(x >= 7 - marginX && x < 17 + marginX && y >= 6 - marginY && y < 14 + marginY ? 255 : 0);
    });
}

TEST(Grow, MovesAHardEdgeByTheSizeAlongEitherAxis) {
    Rig rig("Q_Grow", box(0, 0), {"Size=2", "Aspect=100", "Matte Processing=Grow"});
    EXPECT_TRUE(samePicture(rig.render(), box(2, 0)));
    EXPECT_TRUE(samePicture(rig.set({"Aspect=-100", "Matte Processing=Shrink"}).render(), box(0, -2)));

    rig.instance.options = {.downsample = 2, .pixelAspect = {2, 1}};
    EXPECT_TRUE(samePicture(rig.set({"Size=8", "Aspect=100"}).render(), box(-2, 0)));
}

TEST(Grow, HalosLieOnTheChosenSideOfTheEdge) {
    const auto between = [](int outer, int inner) {
        return pictureOf(size, [a = box(outer, 0), b = box(inner, 0)](int x, int y) {
            return grey(a.at(x, y).red - b.at(x, y).red);
        });
    };
    Rig rig("Q_Grow", box(0, 0), {"Size=2", "Aspect=100"});
    EXPECT_TRUE(samePicture(rig.render(), between(2, -2)));
    EXPECT_TRUE(samePicture(rig.set({"Matte Processing=Halo Inner"}).render(), between(0, -2)));
    EXPECT_TRUE(samePicture(rig.set({"Matte Processing=Halo Outer"}).render(), between(2, 0)));
}

TEST(Grow, WritesBackToItsChannelAndCropsTheOthersOnlyWhenInverting) {
    const Picture input = noisePicture(size);
    Rig rig(
        "Q_Grow", input,
        {"Matte Processing=Grow", "Size=0", "Hardness=0", "Clip Min=0", "Clip Max=100", "Left=25", "X Method=Repeat"});
    for (const std::string channel : {"Luminance", "Inverse Luminance", "Alpha", "Inverse Alpha"}) {
        const auto expected = [&](int x, int y) {
            const bool inverse = channel.starts_with("Inverse");
            const HostColour c = input.at(std::max(x, 6), y);
            const HostColour kept = inverse ? c : input.at(x, y);
            const int sum = c.red + c.green + c.blue;
            const int mean = (inverse ? 765 - sum : sum) / 3;
            return channel.ends_with("Alpha") ? argb(inverse ? 255 - c.alpha : c.alpha, kept.red, kept.green, kept.blue)
                                              : argb(kept.alpha, mean, mean, mean);
        };
        EXPECT_TRUE(samePicture(rig.set({"Matte Channel=" + channel}).render(), pictureOf(size, expected))) << channel;
    }
}

TEST(Grow, CropRowsComeFromAFactorOfAHundredth) {
    // 100 x (1 - 47 x 0.01f) is 52.99..., so the window starts at row 52, where a hundredth of 53 % would give 53.
    const Picture ramp = pictureOf({4, 100}, [](int, int y) { return grey(y); });
    Rig rig("Q_Grow", ramp,
            {"Matte Processing=Grow", "Matte Channel=Inverse Luminance", "Size=0", "Hardness=0", "Clip Min=0",
             "Clip Max=100", "Y Method=Repeat", "Top=47"});
    EXPECT_EQ(rig.render().at(0, 0), grey(255 - 52));
}

}  // namespace
}  // namespace qv::test
