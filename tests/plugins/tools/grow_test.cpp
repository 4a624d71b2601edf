/*
 * Checks Q_Grow by rendering small pictures through a `Rig` and comparing them with pictures
 * worked out in the test. Boxes with hard edges come first, then noise and a ramp for channels and
 * crops, and last a model of the whole chain. A rig keeps its settings from one `set` to the next,
 * so later checks in a test build on the earlier ones and their order matters.
 */
#include "filters/matte_warp/separable_filter.h"
#include "tests/support/maps.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

constexpr Size size{24, 20};

/// A box of 10 x 8 pixels, grown by these margins.
Picture box(int marginX, int marginY) {
    // Without margins the box covers columns 7 to 16 and rows 6 to 13. Negative margins shrink it:
    // box(0, -2) keeps rows 8 to 11.
    return pictureOf(size, [=](int x, int y) {
        return grey(x >= 7 - marginX && x < 17 + marginX && y >= 6 - marginY && y < 14 + marginY ? 255 : 0);
    });
}

TEST(Grow, MovesAHardEdgeByTheSizeAlongEitherAxis) {
    Rig rig("Q_Grow", box(0, 0), {"Size=2", "Aspect=100", "Matte Processing=Grow"});
    EXPECT_TRUE(samePicture(rig.render(), box(2, 0)));
    EXPECT_TRUE(samePicture(rig.set({"Aspect=-100", "Matte Processing=Shrink"}).render(), box(0, -2)));

    // Shrink is still set. Size 8 is halved by the downsampling and again by the pixel aspect of
    // 2, which leaves 2 columns.
    rig.instance.options = {.downsample = 2, .pixelAspect = {2, 1}};
    EXPECT_TRUE(samePicture(rig.set({"Size=8", "Aspect=100"}).render(), box(-2, 0)));
}

TEST(Grow, HalosLieOnTheChosenSideOfTheEdge) {
    // The inner box must lie within the outer one, or the difference would go negative. between(2,
    // -2) is white in columns 5 to 8 and 15 to 18.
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
            // The sum is inverted before the division, as truncation makes the order count: a sum
            // of 100 gives 665 / 3 = 221, but 255 - 100 / 3 is 222.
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

/// The whole chain worked out pixel by pixel: levels of the uncropped alpha, a Gaussian read through the crop window
/// and edges, the curve, and the unblurred levels for the inner halo.
TEST(Grow, FollowsAPlainModelThroughCropsEdgesAndPixelAspect) {
    const Picture input = noisePicture({23, 17}, 5);
    const int w = 23, h = 17;
    const float clipMin = 10, clipMax = 80, radius = 3, aspect = -0.3f, hardness = 0.5f, pa = 0.5f;
    Rig rig("Q_Grow", input,
            {"Matte Processing=Halo Inner", "Matte Channel=Alpha", "Clip Min=10", "Clip Max=80", "Size=3", "Aspect=-30",
             "Hardness=50", "Left=20", "Right=70", "Top=90", "Bottom=30", "X Method=Reflect", "Y Method=Colour",
             "Edge Colour=#305A7B"});
    rig.instance.options.pixelAspect = {1, 2};

    // These are 25 and 203: 80 x 0.01f falls just short of 0.8 in float, so the upper limit is not
    // 204.
    const int low = int(clipMin * 0.01f * 255), high = int(clipMax * 0.01f * 255);
    const float scale = float(255.0 / (high - low));
    IntMap levels = mapOf(w, h, [&](int x, int y) {
        const int a = input.at(x, y).alpha;
        return a == high ? 255 : std::clamp(int((float(a) - float(low)) * scale), 0, 255);
    });
    // Columns 4 and 16, rows 1 and 11. Top and Bottom are percentages counted up from the lower
    // edge, hence the 1 - p.
    levels.setCrop(int(float(w) * 20 * 0.01f), int(float(w) * 70 * 0.01f), int((1 - 90 * 0.01f) * float(h)),
                   int((1 - 30 * 0.01f) * float(h)));
    levels.setEdgeModes(EdgeMode::Reflect, EdgeMode::Colour);
    levels.setEdgeColour((0x30 + 0x5A + 0x7B) / 3);

    KernelTaps tx, ty;
    // Across, the radius is 0.7 x 3 / 0.5 = 4.2, far below the cap of 46. Down, it stays 3.
    tx.setGaussian(std::min((1 + aspect) * radius / pa, 2.0f * w), 255);
    ty.setGaussian(radius, 255);
    // Rows are rounded to whole levels before the columns are summed, so swapping the passes could
    // change the result.
    const auto rowPass = [&](int x, int y) {
        double sum = 0;
        for (int k = 0; k < int(tx.taps.size()); ++k) sum += tx.taps[k] * levels.pixelOrEdge(x + k - tx.radius(), y);
        return std::clamp(int(sum + 0.5), 0, 255);
    };
    IntMap filtered = mapOf(w, h, [&](int x, int y) {
        double sum = 0;
        for (int k = 0; k < int(ty.taps.size()); ++k) sum += ty.taps[k] * rowPass(x, y + k - ty.radius());
        return std::clamp(int(float(sum) + 0.5f), 0, 255);
    });
    filtered.copyAxes(levels);
    filtered.setEdgeColour(levels.edgeColour());

    const double e = 1 / (1 - hardness);
    const auto halo = [&](int i) {
        if (i == 0 || i >= 255) return 0;
        // The curve is symmetrical and peaks at 127 and 128. With e = 2, levels 64 and 191 both
        // give 255 - int(255.5 x 0.246) = 193.
        const int j = std::min(i, 255 - i);
        return j == 127 ? 255 : 255 - std::min(int(255.5 * std::pow(1 - j / 127.0, e)), 255);
    };
    const Picture expected = pictureOf({w, h}, [&](int x, int y) {
        const int c = halo(filtered.pixelOrEdge(x, y));
        const HostColour s = input.at(x, y);
        return argb(c * levels.pixelOrEdge(x, y) / 255, s.red, s.green, s.blue);
    });
    EXPECT_TRUE(samePicture(rig.render(), expected));
}

}  // namespace
}  // namespace qv::test
