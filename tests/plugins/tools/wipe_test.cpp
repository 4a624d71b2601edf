/*
 * Renders the Q_Wipe effect through a rig and judges the alpha it gives the input picture. Coarse
 * sketches show where each pattern lies and how the transform moves it. Exact comparisons cover
 * the ends of the wipe and its softness, for which a reference blur supplies the expected alpha.
 * The remaining tests check properties that hold between pixels or between successive settings,
 * such as sides that keep up with the inside and alpha that never falls as a stripe or snake
 * grows.
 */
#include "tests/support/reference_blur.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

constexpr Size size{160, 96};
// Noise makes the pixels' colours differ, so a comparison with withAlpha also shows that the
// effect leaves colours in place and changes alpha alone.
const Picture input = noisePicture(size);
constexpr int modeCount = 11;

/// With hard edges, and without the half turn.
Rig wipe(const Settings& settings) {
    // The test's own settings follow these two in the list, as Rotation=10 does in the softness
    // test.
    Settings all{"Softness=0", "Rotation=-180"};
    all.insert(all.end(), settings.begin(), settings.end());
    return {"Q_Wipe", input, all};
}

Picture withAlpha(const std::function<int(int, int)>& alphaAt) {
    return pictureOf(size, [&](int x, int y) {
        const HostColour c = input.at(x, y);
        return argb(alphaAt(x, y), c.red, c.green, c.blue);
    });
}

/// The middles of 8 x 4 cells, row by row: # is opaque, . transparent and ~ between.
std::string sketch(const Picture& picture) {
    std::string text;
    // The frame divides into cells of 20 x 24 pixels and one pixel stands for each, the first at
    // (10, 12). A space follows each row, the last included, so expected strings end in one too.
    for (int y = 12; y < size.height; y += 24) {
        for (int x = 10; x < size.width; x += 20) {
            const int alpha = picture.at(x, y).alpha;
            text += alpha == 255 ? '#' : alpha == 0 ? '.' : '~';
        }
        text += ' ';
    }
    return text;
}

TEST(Wipe, EachPatternCoversItsPartOfTheFrame) {
    // The stripes and snakes show the arithmetic: 31.25% of 32 cells is 10, which is one full pass
    // of 8 cells and 2 of the next. A snake begins that second pass at the opposite end. The clock
    // works the other way round: at 75 it leaves 8 cells, and at 25 it leaves 24.
    const std::pair<Settings, std::string> cases[] = {
        {{"Mode=Stripe Top to Bottom", "Wipe=31.25"}, "######## ##...... ........ ........ "},
        {{"Mode=Snake Top to Bottom", "Wipe=31.25"}, "######## ......## ........ ........ "},
        {{"Mode=Stripe Left to Right", "Wipe=31.25"}, "####.... ##...... ##...... ##...... "},
        {{"Mode=Snake Left to Right", "Wipe=31.25"}, "##...... ##...... ##...... ####.... "},
        {{"Mode=Venetian Top to Bottom", "Uniformity=0"}, "######## ######## ........ ........ "},
        {{"Mode=Venetian Left to Right", "Uniformity=100", "Number of Passes=2"},
         ".##..##. .##..##. .##..##. .##..##. "},
        {{"Mode=Venetian Grid", "Uniformity=0"}, "######## ######## ####.... ####.... "},
        {{"Mode=Clock", "Wipe=75"}, "........ ........ ....#### ....#### "},
        {{"Mode=Clock", "Wipe=25"}, "######## ######## ....#### ....#### "},
        {{"Mode=Venetian Circle", "Uniformity=100", "Number of Passes=2"}, "##....## #.####.# #.####.# ##....## "},
        {{"Mode=Venetian Square", "Uniformity=100", "Number of Passes=2", "Wipe=30"},
         ".######. ...##... ...##... .######. "},
        {{"Mode=Venetian Fan", "Uniformity=0", "Wipe=25"}, "......## .....### .....### ......## "},
        {{"Mode=Venetian Fan", "Uniformity=0", "Number of Passes=2"}, "....#### ....#### ....#### ....#### "},
    };
    // The mode has to stay first in each list, since it names the case when one fails.
    for (const auto& [settings, expected] : cases) EXPECT_EQ(sketch(wipe(settings).render()), expected) << settings[0];
}

TEST(Wipe, ThePatternTurnsAndScalesAboutTheCentre) {
    // These are set on top of a stripe that gives "######## ##...... ........ ........ " by
    // itself. Rotation=0 shows it turned by half, and a negative X Scale mirrors it left to right.
    // Scale and Y Scale multiply: 50% of 200% keeps the full height while the width halves, so the
    // finished row spans the four middle cells.
    const std::pair<Settings, std::string> cases[] = {
        {{"Rotation=0"}, "........ ........ ......## ######## "},
        {{"Rotation=-90", "Scale=10"}, "....#### ......## ......## ......## "},
        {{"Autoscale=off", "X Scale=-100"}, "######## ......## ........ ........ "},
        {{"Autoscale=off", "Scale=50", "Y Scale=200"}, "..####.. ###..... ........ ........ "},
        {{"Autoscale=off", "Scale=0"}, "........ ........ ........ ........ "},
    };
    for (const auto& [settings, expected] : cases) {
        EXPECT_EQ(sketch(wipe({"Mode=Stripe Top to Bottom", "Wipe=31.25"}).set(settings).render()), expected)
            << settings.back();
    }
}

TEST(Wipe, BothEndsCoverNothingOrEverythingAndOnlyTheClockRunsBackwards) {
    // The finished wipe is softened as any matte is: at this radius the box's rounding takes a little off 255.
    const ReferenceBlur blur{size.width, size.height, 1.0f / 3, 1.0f / 3, EdgeMode::Reflect, EdgeMode::Reflect};
    const Picture none = withAlpha([](int, int) { return 0; });
    // The blur is fed 255 at every position, outside the frame as well, so any loss comes from its
    // rounding and not from the borders.
    const Picture all = withAlpha(blur([](int, int) { return 255; }));
    // One rig serves all the modes and keeps its settings from one render to the next, so Wipe has
    // to be set again before each.
    Rig rig("Q_Wipe", input, {"Softness=1", "Rotation=20"});
    for (int mode = 1; mode <= modeCount; ++mode) {
        // Modes are chosen by number here, and the clock is the seventh. It starts with everything
        // covered and ends with nothing.
        const bool clock = mode == 7;
        rig.set({"Mode=" + std::to_string(mode)});
        EXPECT_TRUE(samePicture(rig.set({"Wipe=0"}).render(), clock ? all : none)) << mode;
        EXPECT_TRUE(samePicture(rig.set({"Wipe=100"}).render(), clock ? none : all)) << mode;
    }
}

TEST(Wipe, AFinishedStripeHasCompletedEveryPass) {
    // In float, 1 / (1 / 7) falls short of 7, so the passes are counted as the fraction times N. Without Autoscale the
    // shapes themselves are drawn, and they reach the last column as they do the first.
    const Picture expected = withAlpha([](int, int) { return 255; });
    for (const char* mode : {"Mode=Stripe Top to Bottom", "Mode=Stripe Left to Right"}) {
        // Seven passes divide neither 96 nor 160 evenly: 96 / 7 is about 13.7, so passes meet
        // inside pixels. Full alpha everywhere means that no seam shows there.
        const Picture finished = wipe({mode, "Number of Passes=7", "Wipe=100", "Autoscale=off"}).render();
        EXPECT_TRUE(samePicture(finished, expected)) << mode;
    }
}

TEST(Wipe, ARevealedStripeReachesTheSidesOfTheFrame) {
    // The completed passes and the last pass run past the frame's sides, so the two pixels along a side are as
    // revealed as the one beside them inside.
    const auto sidesBehind = [](const Picture& matte) {
        int behind = 0, revealed = 0;
        // The pixel (x, y) lies on a side and (dx, dy) points inwards. The third pixel in decides
        // whether the place counts as revealed, and the two outside it must then be opaque as
        // well. Places that the wipe has not yet reached say nothing and are skipped.
        const auto compare = [&](int x, int y, int dx, int dy) {
            if (matte.at(x + 2 * dx, y + 2 * dy).alpha != 255) return;
            ++revealed;
            if (matte.at(x, y).alpha != 255 || matte.at(x + dx, y + dy).alpha != 255) ++behind;
        };
        const int right = size.width - 1, bottom = size.height - 1;
        // The comma runs both comparisons for each row, one from the left side and one from the
        // right. Corner pixels are visited again by the columns below.
        for (int y = 0; y < size.height; ++y) compare(0, y, 1, 0), compare(right, y, -1, 0);
        for (int x = 0; x < size.width; ++x) compare(x, 0, 0, 1), compare(x, bottom, 0, -1);
        return std::pair{behind, revealed};
    };
    const Settings cases[] = {
        {"Mode=Stripe Top to Bottom", "Wipe=60"},
        {"Mode=Snake Top to Bottom", "Wipe=40"},
        {"Mode=Snake Top to Bottom", "Wipe=60"},
        {"Mode=Snake Left to Right", "Wipe=100", "Autoscale=off"},
        // during the last pass
        {"Mode=Stripe Top to Bottom", "Wipe=90"},
        {"Mode=Stripe Left to Right", "Wipe=90"},
        {"Mode=Snake Left to Right", "Wipe=80"},
    };
    for (const Settings& settings : cases) {
        // Half a turn exchanges opposite sides, so a side that is rounded differently from its
        // opposite is tested with both ends of the pattern.
        for (const char* rotation : {"Rotation=0", "Rotation=-180"}) {
            const auto [behind, revealed] = sidesBehind(wipe(settings).set({rotation}).render());
            // At most 512 places can count, two for each row and column. Requiring more than 96
            // keeps a nearly empty matte from passing the next check.
            EXPECT_GT(revealed, size.height) << settings[0] << ", " << settings[1] << ", " << rotation;
            EXPECT_EQ(behind, 0) << settings[0] << ", " << settings[1] << ", " << rotation;
        }
    }
}

TEST(Wipe, NoPixelLosesAlphaAsTheWipeGrows) {
    constexpr int step = 5;
    const Picture small = noisePicture({48, 30});
    for (const char* mode :
         {"Stripe Top to Bottom", "Stripe Left to Right", "Snake Top to Bottom", "Snake Left to Right"}) {
        for (const char* softness : {"0", "10"}) {
            for (const char* rotation : {"0", "-180", "-90"}) {
                Rig rig("Q_Wipe", small,
                        {std::string("Mode=") + mode, std::string("Softness=") + softness,
                         std::string("Rotation=") + rotation});
                Picture before = rig.set({"Wipe=0"}).render();
                // Each render is compared with the one just before it, not with the start, so a
                // dip between two settings shows even if alpha later recovers. The clock has no
                // place among the modes because it loses alpha as Wipe grows.
                for (int wipe = step; wipe <= 100; wipe += step) {
                    const Picture after = rig.set({"Wipe=" + std::to_string(wipe)}).render();
                    int lost = 0;
                    for (int y = 0; y < small.height(); ++y) {
                        for (int x = 0; x < small.width(); ++x) lost += after.at(x, y).alpha < before.at(x, y).alpha;
                    }
                    EXPECT_EQ(lost, 0) << mode << ", Softness " << softness << ", Rotation " << rotation << ", Wipe "
                                       << wipe;
                    before = after;
                }
            }
        }
    }
}

TEST(Wipe, AFanOfManyBladesStillReachesTheCorners) {
    // Blades thinner than a pixel are never quite opaque.
    const Picture fan = wipe({"Mode=Venetian Fan", "Number of Passes=1400", "Uniformity=100", "Wipe=99"}).render();
    for (const int x : {0, size.width - 1}) {
        for (const int y : {0, size.height - 1}) EXPECT_GT(fan.at(x, y).alpha, 64) << x << ", " << y;
    }
}

TEST(Wipe, SoftnessBlursTheMatteAsIfItWereMirroredAtTheBorders) {
    Rig rig = wipe({"Mode=Venetian Fan", "Rotation=10"});
    // Rendered before Softness and the options change below, so that it holds the unblurred matte
    // from which the expectation is built.
    const Picture hard = rig.render();
    // The radius is a third of Softness, as in the test of both ends, where 1 gives 1/3. Here 12
    // gives 4, the downsample of 2 makes that 2 vertically, and the pixel aspect of 2 halves it
    // again to 1 horizontally.
    const ReferenceBlur blur{size.width, size.height, 1, 2, EdgeMode::Reflect, EdgeMode::Reflect};
    const auto softened = blur([&](int x, int y) {
        // The blur reads beyond the frame, and referenceIndex folds such positions back inside by
        // the blur's own edge mode, so both sides of the comparison mirror alike.
        return hard.at(referenceIndex(x, size.width, blur.modeX), referenceIndex(y, size.height, blur.modeY)).alpha;
    });
    rig.set({"Softness=12"}).instance.options = {.downsample = 2, .pixelAspect = {2, 1}};
    EXPECT_TRUE(samePicture(rig.render(), withAlpha(softened)));
}

}  // namespace
}  // namespace qv::test
