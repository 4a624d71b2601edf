#include <cmath>

#include "imaging/scalar.h"
#include "standin/effect_window.h"
#include "tests/support/reference_blur.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

constexpr Size size{24, 16};
const Picture input = noisePicture(size);
const Picture white(size, grey(255));

using Plane = ReferenceBlur::Plane;

HostColour wrapped(int x, int y) {
    return input.at(referenceIndex(x, size.width, EdgeMode::Wrap), referenceIndex(y, size.height, EdgeMode::Wrap));
}

const Settings plain{"Deformation Controls/Scale=100", "Source Crops/X Method=Wrap", "Source Crops/Y Method=Wrap",
                     "Filtering=Low"};

/// Each level moves the picture by one more pixel, so that the result shows the matte's value everywhere.
const Settings pixelALevel{"Deformation Controls/Position=-511,0"};
Picture movedBy(const Plane& value) {
    return pictureOf(size, [&](int x, int y) { return wrapped(x + value(x, y) * 1023 / 510, y); });
}

TEST(MatteWarp, TheChosenChannelPicksTheLevel) {
    const Picture matte = noisePicture(size, 2);
    const auto sum = [&](int x, int y) { return matte.at(x, y).red + matte.at(x, y).green + matte.at(x, y).blue; };
    const std::pair<std::string, Plane> cases[] = {
        {"Luminance", [&](int x, int y) { return sum(x, y) / 3; }},
        {"Inverted Luminance", [&](int x, int y) { return (765 - sum(x, y)) / 3; }},
        {"Alpha", [&](int x, int y) { return matte.at(x, y).alpha; }},
        {"Inverted Alpha", [&](int x, int y) { return 255 - matte.at(x, y).alpha; }},
    };
    Rig rig("Q_MatteWarp", input, plain);
    rig.set(pixelALevel).setLayer("Matte", matte);
    for (const auto& [channel, value] : cases)
        EXPECT_TRUE(samePicture(rig.set({"Matte Channel=" + channel}).render(), movedBy(value))) << channel;
}

TEST(MatteWarp, AMatteOfAnotherSizeIsSoftenedWholeAndThenCentred) {
    const Picture matte = noisePicture({30, 10}, 2);
    const Plane softened = ReferenceBlur{30, 10, 2.5f, 1.25f, EdgeMode::Repeat, EdgeMode::Colour}(
        [&](int x, int y) { return y < 0 || y >= 10 ? 0 : matte.at(std::clamp(x, 0, 29), y).alpha; });
    Rig rig("Q_MatteWarp", input, plain);
    rig.set(pixelALevel).setLayer("Matte", matte).instance.options.downsample = 2;
    rig.set({"Matte Channel=Alpha", "Softness=15", "Aspect=50", "Matte Crops/X Method=Repeat",
             "Matte Crops/Y Method=Colour"});
    EXPECT_TRUE(samePicture(rig.render(),
                            movedBy([&](int x, int y) { return y < 3 || y >= 13 ? 0 : softened(x + 3, y - 3); })));
}

TEST(MatteWarp, AMovedMatteIsReadAsCarefullyAsTheSource) {
    const Picture matte = noisePicture(size, 2);
    const auto alpha = [&](int x, int y) { return matte.at(referenceIndex(x, size.width, EdgeMode::Wrap), y).alpha; };
    Rig rig("Q_MatteWarp", input, plain);
    rig.set(pixelALevel).setLayer("Matte", matte);
    rig.set({"Matte Channel=Alpha", "Distortion Source/Position=2.25,0", "Matte Crops/X Method=Wrap"});
    EXPECT_TRUE(samePicture(rig.render(), movedBy([&](int x, int y) { return alpha(int(x + 0.5 - 2.25), y); })));

    const Picture between = movedBy([&](int x, int y) { return (alpha(x - 3, y) + 3 * alpha(x - 2, y)) / 4; });
    EXPECT_TRUE(samePicture(rig.set({"Filtering=Medium"}).render(), between, {.levels = 1}));
}

TEST(MatteWarp, AWhiteMatteBringsAllThreeTransformsInTheirOrder) {
    const std::pair<Settings, std::function<HostColour(int, int)>> cases[] = {
        {{"Deformation Controls/Rotation=45", "Strength=200"}, [](int x, int y) { return wrapped(y + 4, 19 - x); }},
        {{"Deformation Controls/Position=3,1", "Strength=-100"}, [](int x, int y) { return wrapped(x + 3, y + 1); }},
        // The deformation has the centre and the axes of the matte.
        {{"Deformation Controls/X Scale=-100", "Distortion Source/Position=2,0"},
         [](int x, int y) { return wrapped(27 - x, y); }},
        {{"Deformation Controls/X Scale=-100", "Distortion Source/Rotation=90"},
         [](int x, int y) { return wrapped(x, 15 - y); }},
        // The source's transform acts on the deformed picture.
        {{"Deformation Controls/Position=3,0", "Source/X Scale=-100"}, [](int x, int y) { return wrapped(20 - x, y); }},
        {{"Deformation Controls/X Scale=0", "Distortion Source/Position=0.5,0"},
         [](int, int y) { return input.at(12, y); }},
    };
    for (const auto& [settings, expected] : cases) {
        for (const std::string filtering : {"Low", "Medium", "High"}) {
            Rig rig("Q_MatteWarp", input, plain);
            rig.set(settings).set({"Filtering=" + filtering}).setLayer("Matte", white);
            EXPECT_TRUE(samePicture(rig.render(), pictureOf(size, expected), {.levels = filtering != "Low"}))
                << settings.back() << " " << filtering;
        }
    }
}

TEST(MatteWarp, ARotationIsTheFloatProductOfDegreesAndPiOver180InDouble) {
    // The degrees times the float pi, in float; that over 180, as a double constant; and the result kept as a float.
    // Reading all of it in double moves the angle by its last place for about a quarter of the settings, and a nearest
    // read then takes the neighbouring pixel wherever a position falls that close to a pixel's edge.
    for (const float degrees : {-315.0f, -35.0f, 225.0f}) {
        const float radians = float(double(degrees * pi) * 0.005555555555555556);
        const float c = float(std::cos(double(-radians))), s = float(std::sin(double(-radians)));
        // The turn about the frame's centre (12, 8), as its matrix rows hold it.
        const float tx = -12 * c - -8 * s + 12, ty = -12 * s + -8 * c + 8;
        const Picture expected = pictureOf(size, [&](int x, int y) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            return wrapped(floorToInt(px * c + py * -s + tx), floorToInt(px * s + py * c + ty));
        });
        Rig rig("Q_MatteWarp", input, plain);
        rig.set({"Deformation Controls/Rotation=" + std::to_string(degrees)}).setLayer("Matte", white);
        EXPECT_TRUE(samePicture(rig.render(), expected)) << degrees;
    }
}

TEST(MatteWarp, WithoutAMatteOnlyTheSourceTransformActs) {
    for (const std::string filtering : {"Low", "Medium", "High"}) {
        Rig rig("Q_MatteWarp", input, plain);
        rig.set({"Filtering=" + filtering, "Deformation Controls/Scale=50", "Distortion Source/Rotation=33"});
        EXPECT_TRUE(samePicture(rig.render(), input)) << filtering;
        rig.set({"Distortion Source/Rotation=0", "Source/Position=5,-2"});
        EXPECT_TRUE(samePicture(rig.render(), pictureOf(size, [](int x, int y) { return wrapped(x - 5, y + 2); })));
    }
}

TEST(MatteWarp, HighAveragesWhatTheDeformationShrinks) {
    const Picture board = pictureOf({32, 32}, [](int x, int y) { return grey((x + y) % 2 * 200); });
    Rig rig("Q_MatteWarp", board, {"Deformation Controls/Scale=33.3333"});
    EXPECT_TRUE(samePicture(rig.setLayer("Matte", white).render(), Picture(board.size(), grey(100))));
}

TEST(MatteWarp, TheGizmoDragsTheDeformedPictureAlong) {
    // At this size the preview is the frame itself.
    const Picture source = noisePicture({248, 124});
    Rig rig("Q_MatteWarp", source, plain);
    standin::EffectWindow window(rig.setLayer("Matte", white).instance);
    const HostRect frame = window.frameOf(52);
    const standin::Position centre{frame.left + 125, frame.top + 75};
    EXPECT_EQ(window.drag(centre, {centre.x + 20, centre.y + 10}), std::set<int>{16});
    EXPECT_EQ(rig.render().at(120, 60), source.at(100, 50));
}

TEST(MatteWarp, TheGizmoSitsWhereTheMatteIsPlaced) {
    // The deformation turns and scales about the matte's centre, wherever the matte is moved.
    const Picture source = noisePicture({248, 124});
    Rig rig("Q_MatteWarp", source, plain);
    rig.setLayer("Matte", white).set({"Distortion Source/Position=40,-20"});
    standin::EffectWindow window(rig.instance);
    const HostRect frame = window.frameOf(52);
    const standin::Position centre{frame.left + 125 + 40, frame.top + 75 - 20};
    EXPECT_EQ(window.drag(centre, {centre.x + 20, centre.y + 10}), std::set<int>{16});
    EXPECT_EQ(rig.render().at(120, 60), source.at(100, 50));

    // About that point a white matte shows the source at the Scale: a pixel's centre reads twice as far from it.
    const Picture halved = rig.set({"Deformation Controls/Position=0,0", "Deformation Controls/Scale=50"}).render();
    EXPECT_EQ(halved.at(174, 46), source.at(164 + 21, 42 + 9));

    // The source's transform then turns all of it, and the gizmo's frame with it.
    rig.set({"Deformation Controls/Scale=100", "Source/Rotation=90"});
    window.showFrame(0);
    const standin::Position turned{frame.left + 125 + 20, frame.top + 75 + 40};
    EXPECT_EQ(window.drag(turned, {turned.x + 10, turned.y + 20}), std::set<int>{16});
    EXPECT_EQ(rig.render().at(130, 70), source.at(132 - 20, 55 + 10));
}

}  // namespace
}  // namespace qv::test
