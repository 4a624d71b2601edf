#include "standin/effect_window.h"
#include "tests/support/reference_blur.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

constexpr Size size{24, 16};
const Picture input = noisePicture(size);

HostColour reflected(int x, int y) {
    return input.at(referenceIndex(x, size.width, EdgeMode::Reflect),
                    referenceIndex(y, size.height, EdgeMode::Reflect));
}

TEST(Affine, TakesWholePixelsWhereTheTransformPutsThem) {
    struct Case {
        Settings settings;
        std::function<HostColour(int x, int y)> expected;
        int pixelAspect = 1;
    };
    const Case cases[] = {
        {{"Position=15,6"}, [](int x, int y) { return reflected(x - 3, y + 2); }},
        {{"Rotation=90"}, [](int x, int y) { return reflected(y + 4, 19 - x); }},
        {{"Rotation=90", "Y Scale=-100"}, [](int x, int y) { return reflected(y + 4, x - 4); }},
        {{"Rotation=90", "X Scale=50", "Y Scale=200"}, [](int x, int y) { return reflected(y + 4, 19 - x); }, 2},
        {{"X Shear=45", "Position=12.5,8"}, [](int x, int y) { return reflected(x - y + 7, y); }},
        {{"Y Shear=45", "Position=12,8.5"}, [](int x, int y) { return reflected(x, y - x + 11); }},
    };
    const Picture white(size, grey(255));
    for (const auto& [settings, expected, pixelAspect] : cases) {
        for (const std::string filtering : {"Low", "Medium", "High"}) {
            SCOPED_TRACE(settings.back() + " " + filtering);
            Rig rig("Q_Affine", input, {"Scale=100", "Filter Sharpness=400", "Filtering=" + filtering});
            rig.set(settings).instance.options.pixelAspect = {pixelAspect, 1};
            const Tolerance tolerance{.levels = filtering != "Low"};
            EXPECT_TRUE(samePicture(rig.render(), pictureOf(size, expected), tolerance));
            EXPECT_TRUE(samePicture(rig.setLayer("Matte", white).render(), pictureOf(size, expected), tolerance));
        }
    }
}

TEST(Affine, AWhiteMatteTakesTheNearestPixelAsNoMatteDoes) {
    // Half size, turned and sheared about the middle, so that the tiles meet inside the frame and much of it reads
    // left of column 0 or above row 0.
    const Picture tile = noisePicture({96, 54});
    const Picture white(tile.size(), grey(255));
    for (const auto& [modeX, modeY] : {std::pair{"Wrap", "Reflect"}, {"Colour", "Repeat"}, {"Reflect", "Wrap"}}) {
        Rig rig("Q_Affine", tile,
                {"Filtering=Low", "Rotation=30", "Scale=45", "X Shear=10", "Position=48,27",
                 std::string("Source Crops/X Method=") + modeX, std::string("Source Crops/Y Method=") + modeY});
        const Picture unmatted = rig.render();
        EXPECT_TRUE(samePicture(rig.setLayer("Matte", white).render(), unmatted)) << modeX << ", " << modeY;
    }
}

TEST(Affine, WithoutAMatteANarrowPixelAspectIsTakenAsItIs) {
    // A quarter turn at 1 / 10000 takes row y from 10000 (y - 7.5) columns off the centre, and column x from just
    // above or below the middle row. The floor of 0.001 that the matte's warp keeps would take it from 1000 (y - 7.5).
    Rig rig("Q_Affine", input, {"Scale=100", "Rotation=90", "Filtering=Low"});
    rig.instance.options.pixelAspect = {1, 10000};
    const auto expected = [](int x, int y) { return reflected(12 + (2 * y - 15) * 5000, x < 12 ? 8 : 7); };
    EXPECT_TRUE(samePicture(rig.render(), pictureOf(size, expected)));
}

TEST(Affine, CropsAtAPercentageDividedInFloat) {
    // 10 / 100 and 80 / 100 of 200 columns land on 20 and 160; 1 - 91 / 100 and 1 - 33 / 100 fall just short of 0.09
    // and 0.67 in float, so 100 rows are cut at 8 and 66.
    const Picture wide = noisePicture({200, 100});
    const Settings crops{"Source Crops/X Method=Repeat", "Source Crops/Y Method=Repeat", "Source Crops/Left=10",
                         "Source Crops/Right=80",        "Source Crops/Top=91",          "Source Crops/Bottom=33"};
    const auto expected = [&](int x, int y) { return wide.at(std::clamp(x, 20, 160), std::clamp(y, 8, 66)); };
    Rig rig("Q_Affine", wide, {"Scale=100", "Filtering=Low"});
    EXPECT_TRUE(samePicture(rig.set(crops).render(), pictureOf({200, 100}, expected)));
}

TEST(Affine, AScaleOfZeroRepeatsTheCentre) {
    const Picture result = Rig("Q_Affine", input, {"Scale=100", "X Scale=0", "Filtering=Low"}).render();
    EXPECT_TRUE(samePicture(result, pictureOf(size, [](int, int y) { return input.at(12, y); })));
}

TEST(Affine, HighFiltersAReductionWhicheverWayItFaces) {
    // A third of the size reads pixel centres, so only the pyramid can make grey of this.
    const Picture board = pictureOf({32, 32}, [](int x, int y) { return grey((x + y) % 2 * 200); });
    const auto render = [&](const std::string& setting) {
        return Rig("Q_Affine", board, {"Scale=33.3333", setting}).render();
    };
    for (const std::string setting : {"Rotation=0", "Rotation=180", "Scale=-33.3333", "Filter Sharpness=0"})
        EXPECT_TRUE(samePicture(render(setting), Picture(board.size(), grey(100)))) << setting;
    EXPECT_TRUE(samePicture(render("Filter Sharpness=400"), render("Filtering=Medium")));
}

TEST(Affine, EachMatteValueBringsItsShareOfTheTransform) {
    // A move of 511 pixels is one pixel a level.
    const Picture source = noisePicture({600, 256});
    const Picture matte = pictureOf(source.size(), [](int, int y) { return argb(255 - y, 0, 0, 0); });
    Rig rig("Q_Affine", source, {"Scale=100", "Position=-211,128", "Filtering=Low", "Source Crops/X Method=Wrap"});
    rig.setLayer("Matte", matte).set({"Matte Channel=Inverted Alpha"});
    const auto expected = [&](int x, int y) { return source.at((x + y * 1023 / 510) % 600, y); };
    EXPECT_TRUE(samePicture(rig.render(), pictureOf(source.size(), expected)));
}

TEST(Affine, TheGizmoCarriesTheCentreOfTheSource) {
    // At this size the preview is the frame itself, one pixel in and below the tabs.
    Rig rig("Q_Affine", Picture({248, 124}), {"Position=60,40"});
    standin::EffectWindow window(rig.instance);
    const HostRect frame = window.frameOf(35);
    const auto at = [&](int x, int y) { return standin::Position{frame.left + 1 + x, frame.top + 16 + y}; };
    EXPECT_EQ(window.drag(at(60, 40), at(120, 70)), std::set<int>{3});
    EXPECT_EQ(window.drag(at(120 - 27, 70 + 27), at(120 - 27, 70)), std::set<int>{4});
    EXPECT_EQ(window.drag(at(120, 70), at(60, 40)), std::set<int>{3});
}

}  // namespace
}  // namespace qv::test
