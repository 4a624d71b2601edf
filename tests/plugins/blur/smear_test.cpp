/*
 * Checks what Q_Smear renders from a small noise picture against means worked out here pixel by
 * pixel. A test gives a streak as a list of offsets, `meanOver` turns it into the expected
 * picture, and `smear` renders the same case through a fresh Rig. Without a matte one streak
 * serves the whole picture; with one, the matte's level at a pixel sets the length there. The last
 * test compares no pictures and drags handles in the effect window.
 */
#include "standin/effect_window.h"
#include "tests/support/reference_blur.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

constexpr Size size{45, 21};
const Picture input = noisePicture(size);

using Offsets = std::vector<std::pair<int, int>>;

/// The truncated mean of the input, reflected at its edges, at `offsets` from a pixel.
HostColour meanAt(int x, int y, const Offsets& offsets) {
    // Integer sums and divisions cut each channel down instead of rounding it: 10, 11 and 11 give
    // 32 / 3 = 10. `offsets` must not be empty, since its size is the divisor.
    int a = 0, r = 0, g = 0, b = 0;
    for (const auto& [dx, dy] : offsets) {
        const HostColour c = input.at(referenceIndex(x + dx, size.width, EdgeMode::Reflect),
                                      referenceIndex(y + dy, size.height, EdgeMode::Reflect));
        a += c.alpha, r += c.red, g += c.green, b += c.blue;
    }
    const int n = int(offsets.size());
    return argb(a / n, r / n, g / n, b / n);
}

// Both ends count, so -1 to 1 is three taps.
Offsets column(int dx, int first, int last) {
    Offsets offsets;
    for (int dy = first; dy <= last; ++dy) offsets.push_back({dx, dy});
    return offsets;
}

Picture meanOver(const Offsets& offsets) {
    return pictureOf(size, [&](int x, int y) { return meanAt(x, y, offsets); });
}

Picture plain(HostColour colour) {
    return pictureOf(size, [=](int, int) { return colour; });
}

Picture smear(const Settings& settings, std::optional<Picture> matte = {}) {
    Rig rig("Q_Smear", input, {"Filtering=Low", "Process Alpha=Yes"});
    if (matte) rig.setLayer("Matte", *matte);
    return rig.set(settings).render();
}

TEST(Smear, RotationLengthAndBiasPlaceTheStreak) {
    // Length 4 is three taps. Rotation turns clockwise from the vertical, and Bias 100 moves them by half of Length.
    EXPECT_TRUE(
        samePicture(smear({"Rotation=0", "Length=4"}), meanOver(column(0, -1, 1)), {.inside = {{0, 1, 45, 21}}}));
    EXPECT_TRUE(samePicture(smear({"Rotation=0", "Length=4", "Bias=100"}), meanOver(column(0, 1, 3))));
    // 5.657 is 4 times the root of 2, which spans 4 pixels on either axis, so the taps step by one
    // pixel both ways, as Length 4 does upright.
    EXPECT_TRUE(samePicture(smear({"Rotation=45", "Length=5.657"}), meanOver({{-1, 1}, {0, 0}, {1, -1}}),
                            {.levels = 1, .inside = {{1, 1, 45, 21}}}));
    EXPECT_TRUE(samePicture(smear({"Length=0", "Rotation=0"}), input, {.levels = 2}));
}

TEST(Smear, TrackBlurFollowsThePointSinceThePreviousFrame) {
    Rig rig("Q_Smear", input, {"Mode=Track Blur", "Scale=200", "Bias=70", "Filtering=Low", "Process Alpha=Yes"});
    // The point goes 8 right and 8 down in four frames, which makes the streak at frame 2
    // diagonal. Past the last key it stands still, so frame 6 must be the input. Bias=70 must not
    // show: the expected taps stay centred.
    rig.key(0, {"Position=10,5"}).key(4, {"Position=18,13"});
    rig.instance.options.downsample = 2;
    EXPECT_TRUE(samePicture(rig.render(2), meanOver({{-1, -1}, {0, 0}, {1, 1}}), {.inside = {{1, 0, 45, 21}}}));
    EXPECT_TRUE(samePicture(rig.render(6), input));
}

TEST(Smear, MatteLevelSetsTheLengthPixelByPixel) {
    const auto kind = [](int x, int y) { return (x / (1 + y % 12)) % 4; };  // runs of many lengths
    // The reach follows the level and is cut down: 12 * 128 / 255 = 6.02 gives 6, and 12 * 20 /
    // 255 = 0.94 gives 0.
    constexpr int levels[] = {255, 128, 20, 0}, reaches[] = {12, 6, 0, 0};
    const auto expected = [&](int x, int y) {
        return meanAt(x, y, column(0, -reaches[kind(x, y)], reaches[kind(x, y)]));
    };

    const Picture luminance = pictureOf(size, [&](int x, int y) { return grey(levels[kind(x, y)]); });
    // Inverted, 255 - level is the level again, so both mattes must give one picture. The constant
    // 9 would show if colour were read in place of alpha.
    const Picture alpha = pictureOf(size, [&](int x, int y) { return argb(255 - levels[kind(x, y)], 9, 9, 9); });
    EXPECT_TRUE(samePicture(smear({"Rotation=0"}, luminance), pictureOf(size, expected)));
    EXPECT_TRUE(samePicture(smear({"Rotation=0", "Matte Channel=Inverted Alpha"}, alpha), pictureOf(size, expected)));
}

TEST(Smear, MatteSegmentsAreDigitalLinesOfAnyLength) {
    // 110 degrees is 20 below the horizontal, where a column falls 0.364 rows: 1.09 at dx 3 and
    // 0.73 at dx 2 round to 1, 0.36 at dx 1 to 0.
    EXPECT_TRUE(samePicture(smear({"Rotation=110", "Length=14"}, plain(grey(255))),
                            meanOver({{-3, -1}, {-2, -1}, {-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}})));
    EXPECT_TRUE(samePicture(smear({"Rotation=0", "Length=2002"}, plain(grey(255))), meanOver(column(0, -500, 500))));
}

TEST(Smear, FilteredMatteSegmentHasAPartner) {
    const std::tuple<std::string, Offsets, Offsets> cases[] = {
        {"0", column(0, -2, 2), column(1, -2, 2)},
        {"90", {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}}, {{-1, 0}, {0, 0}, {1, 0}}}};
    for (const auto& [rotation, segment, partner] : cases) {
        // Both means are cut down before they are averaged, and the average again: 10.8 and 11.8
        // give (10 + 11) / 2 = 10, where one mean of all would give 11.
        const Picture a = meanOver(segment), b = meanOver(partner);
        const auto expected = [&](int x, int y) {
            const HostColour p = a.at(x, y), q = b.at(x, y);
            return argb((p.alpha + q.alpha) / 2, (p.red + q.red) / 2, (p.green + q.green) / 2, (p.blue + q.blue) / 2);
        };
        EXPECT_TRUE(samePicture(smear({"Rotation=" + rotation, "Length=10", "Filtering=High"}, plain(grey(255))),
                                pictureOf(size, expected)))
            << rotation;
    }
}

TEST(Smear, BiasedMatteSegmentShowsNoSeam) {
    // The cosine of a right angle is just below 0, which moves every column but the first by one.
    const auto expected = [](int x, int y) { return meanAt(x, y, column(x > 0 ? -1 : 0, 13, 37)); };
    // Rows 13 to 37 run over the bottom edge of a picture 21 high from any pixel, so reflection
    // takes part everywhere.
    EXPECT_TRUE(samePicture(smear({"Rotation=0", "Bias=100"}, plain(grey(255))), pictureOf(size, expected)));
}

TEST(Smear, AConvertedMatteKeepsItsEdgeColourAsChosen) {
    // Inverted, the white matte blurs nothing; the white edge left of its crop stays white and blurs fully.
    const Picture blurred = smear({"Rotation=0", "Matte Channel=Inverted Luminance", "Matte Crops/X Method=Colour",
                                   "Matte Crops/Edge Colour=#FFFFFF", "Matte Crops/Left=50"},
                                  plain(grey(255)));
    // Left=50 crops 22.5 of the 45 columns, which leaves columns 0 to 21 to the edge colour.
    const auto expected = [](int x, int y) { return x < 22 ? meanAt(x, y, column(0, -12, 12)) : input.at(x, y); };
    EXPECT_TRUE(samePicture(blurred, pictureOf(size, expected)));
}

TEST(Smear, GlobalDefaultFiltersOnlyAtHighQuality) {
    for (const bool withMatte : {false, true}) {
        Rig rig("Q_Smear", input, {"Rotation=30", "Length=9", "Process Alpha=Yes"});
        if (withMatte) rig.setLayer("Matte", plain(grey(255)));
        const Picture low = rig.set({"Filtering=Low"}).render(), high = rig.set({"Filtering=High"}).render();
        // Were the two alike, the comparisons below could not tell which one the default chose.
        ASSERT_FALSE(samePicture(low, high)) << withMatte;

        rig.set({"Filtering=Global Default"});
        EXPECT_TRUE(samePicture(rig.render(), high)) << withMatte;
        rig.instance.options.quality = Quality::Draft;
        EXPECT_TRUE(samePicture(rig.render(), low)) << withMatte;
    }
}

TEST(Smear, EachModeHasItsOwnHandles) {
    // At half scale, the arrow's head and the circle both lie 60 pixels right of the centre.
    constexpr int length = 6, scale = 11, viewer = 44;
    for (const auto& [mode, dragged] : {std::pair("Directional Blur", length), {"Track Blur", scale}}) {
        Rig rig("Q_Smear", noisePicture({500, 250}),
                {"Rotation=90", "Length=240", "Scale=120", std::string("Mode=") + mode});
        standin::EffectWindow window(rig.instance);
        // The 500 x 250 picture is shown at 250 x 125, so 127 and 78 are its centre, 125 and 62,
        // plus the preview's inset of 2 and 16.
        const int x = window.frameOf(viewer).left + 127, y = window.frameOf(viewer).top + 78;
        EXPECT_TRUE(window.drag({x + 60, y}, {x + 70, y}).contains(dragged)) << mode;
    }
}

}  // namespace
}  // namespace qv::test
