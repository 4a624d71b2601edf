#include "plugins/warp/fisheye/fisheye_field.h"
#include "standin/effect_window.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

/// Each pixel tells where it is, at 4 levels to the pixel.
Picture coordinates() {
    return pictureOf({64, 48}, [](int x, int y) { return argb(255, 4 * x, 4 * y, 0); });
}

Picture fisheyeOf(Picture input, const Settings& settings) {
    return Rig("Q_Fisheye", std::move(input), {"Radius=20"}).set(settings).render();
}

TEST(Fisheye, ScalesOffsetsByTheLensLawInsideATurnedEllipse) {
    struct Case {
        double lens, radius, aspect, rotation, weight;
    };
    // The fourth is too large for a matrix to be inverted; the last has a k that a careless blend would lose.
    for (const Case c : {Case{100, 20, 0, 0, 1},
                         {-100, 22, 40, 30, 1},
                         {150, 22, -30, -70, 0.4},
                         {100, 5000, 0, 0, 1},
                         {3000, 20, 0, 0, 1}}) {
        Rig rig("Q_Fisheye", coordinates(),
                {"Position=31,25", "Filtering=Medium", "Matte With=Inverted Alpha", "Lens=" + std::to_string(c.lens),
                 "Radius=" + std::to_string(c.radius), "Aspect=" + std::to_string(c.aspect),
                 "Rotation=" + std::to_string(c.rotation)});
        rig.setLayer("Matte", Picture({5, 5}, argb(255 - int(c.weight * 255 + 0.5), 9, 9, 9)));
        const auto expected = [&](int x, int y) {
            const double dx = x + 0.5 - 31, dy = y + 0.5 - 25, angle = c.rotation * std::numbers::pi / 180;
            const double u = (dx * std::cos(angle) + dy * std::sin(angle)) / (1 + std::min(c.aspect, 0.0) / 100);
            const double v = (dy * std::cos(angle) - dx * std::sin(angle)) / (1 - std::max(c.aspect, 0.0) / 100);
            const double q = (u * u + v * v) / (c.radius * c.radius);
            const double k = std::lerp(1, std::exp(-c.lens / 100), c.weight), s = q < 1 ? k / (1 + (k - 1) * q) : 1;
            return argb(255, int(4 * (30.5 + s * dx)), int(4 * (24.5 + s * dy)), 0);
        };
        EXPECT_TRUE(samePicture(rig.render(), pictureOf({64, 48}, expected), {.levels = 1}))
            << c.lens << ", " << c.radius;
    }
}

TEST(Fisheye, LeavesThePictureAloneWithoutALens) {
    const Picture input = noisePicture({64, 48});
    for (const Settings& settings : {Settings{"Lens=0"}, {"Radius=0", "9=on"}, {"Aspect=100", "9=on"}, {"Aspect=-100"}})
        EXPECT_TRUE(samePicture(fisheyeOf(input, settings), input)) << settings[0];
}

TEST(Fisheye, AWhiteMatteTakesTheNearestPixelAsNoMatteDoes) {
    // A squeeze near the corner reads from beyond the top and left of the frame, across both seams of the tiles.
    const Picture input = noisePicture({64, 48});
    for (const std::string lit : {"off", "on"}) {
        Rig rig("Q_Fisheye", input,
                {"Filtering=Low", "Position=12,10", "Radius=40", "Lens=-150", "9=" + lit, "Source Crops/X Method=Wrap",
                 "Source Crops/Y Method=Reflect"});
        const Picture unmatted = rig.render();
        EXPECT_TRUE(samePicture(rig.setLayer("Matte", Picture(input.size(), grey(255))).render(), unmatted)) << lit;
    }
}

TEST(Fisheye, TheSurfaceBulgesIsHollowOrStaysUntilted) {
    for (const auto& [k, lean] : {std::pair{0.5f, 1.0f / 7}, {2.0f, -0.4f}, {1.0f, 0.0f}}) {
        fisheye::FisheyeField field({.centre = {300, 200}, .radii = {10, 10}}, k);
        field.update();
        Vec2 point{303, 196};
        Vec3 normal{};
        field.displaceWithNormal(point, normal);
        const float tilt = k == 1 ? 0.25f : lean;
        EXPECT_NEAR((normal - Vec3{0.6f * lean, -0.8f * lean, std::sqrt(1 - tilt * tilt)}).length(), 0, 1e-5) << k;
    }
}

TEST(Fisheye, AStrongSqueezeStandsUprightAtTheRimRatherThanLoseItsNormal) {
    // With k = e^50 the tilt q s rounds to just above 1 for some points near the rim.
    fisheye::FisheyeField field({.centre = {480, 270}, .radii = {250, 250}}, std::exp(50.0f));
    field.update();
    int upright = 0;
    for (float x = 230.5f; x < 480; x += 0.25f) {
        Vec2 point{x, 200.5f};
        Vec3 normal{};
        field.displaceWithNormal(point, normal);
        ASSERT_LE(normal.length(), 1 + 1e-6f) << x;
        upright += normal.z == 0;
    }
    EXPECT_GT(upright, 0);
}

TEST(Fisheye, TheHighlightLiesTowardsTheLightInItsColour) {
    const Picture lit =
        fisheyeOf(Picture({64, 48}, grey(10)), {"Position=32.5,24.5", "Filtering=Low", "9=on", "Colour=#C86400",
                                                "Direction=90", "Elevation=30", "Fall-off=20", "Strength=90"});
    EXPECT_EQ(lit.at(32, 24).green, 10 + 22) << "flat: sin(30)^2 of 90";
    EXPECT_EQ(lit.at(32, 24).blue, 10);
    EXPECT_GT(lit.at(51, 24).red, 180);
    EXPECT_EQ(lit.at(13, 24), grey(10));
}

TEST(Fisheye, TheHandlesSitOnTheLensAndTheSunShowsOnlyWhenLit) {
    enum Param { Position = 3, Radius, Direction = 11, Elevation, ViewerControl = 41 };
    // Half a pixel of the Viewer to each of the layer's.
    Rig rig("Q_Fisheye", Picture({500, 250}, grey(0)), {"Position=150,125", "Radius=110"});
    standin::EffectWindow window(rig.instance);
    const auto at = [frame = window.frameOf(ViewerControl)](int x, int y) {
        return standin::Position{frame.left + 1 + x, frame.top + y};
    };
    EXPECT_EQ(window.drag(at(76 + 33, 78 + 44), at(76 + 36, 78 + 48)), std::set<int>{Radius});
    EXPECT_NEAR(std::get<Fixed>(rig.instance.value(Radius)) / double(fixedOne), 120, 2);
    EXPECT_EQ(window.drag(at(76, 78), at(60, 78)), std::set<int>{Position});

    const auto dragSun = [&] { return window.drag(at(163, 41), at(170, 67)); };
    EXPECT_TRUE(dragSun().empty());
    rig.set({"9=on"});
    window.showFrame(0);
    EXPECT_EQ(dragSun(), (std::set<int>{Direction, Elevation}));
}

TEST(Fisheye, TheSunDialTakesNoPressWhereTheBarsHideIt) {
    enum Param { Direction = 11, Elevation, ViewerControl = 41 };
    const HostColour selectedTab = grey(230);
    {
        // On the built-in clip the dial's ring runs under the "Source" tab.
        Rig rig("Q_Fisheye", standin::builtInClip(), {"9=on"});
        standin::EffectWindow window(rig.instance);
        EXPECT_TRUE(window.click({157, 74}).empty());
        EXPECT_EQ(window.picture().at(170, 72), selectedTab);
    }

    // A preview 49 rows high, in a Viewer 81 high: the ring, 75 pixels about the preview's middle, crosses both bars.
    Rig rig("Q_Fisheye", Picture({1000, 200}, grey(100)), {"9=on"});
    standin::EffectWindow window(rig.instance);
    const auto fromCentre = [frame = window.frameOf(ViewerControl)](int x, int y) {
        return standin::Position{frame.left + 1 + 126 + x, frame.top + 41 - y};
    };
    // The last selects the "Matte" tab, where the dial is not shown.
    const std::tuple<const char*, standin::Position, std::set<int>> clicks[] = {
        {"in the bottom bar", fromCentre(68, -32), {}},
        {"over the preview", fromCentre(75, 0), {Direction, Elevation}},
        {"in the tab bar", fromCentre(68, 33), {}},
    };
    for (const auto& [where, at, written] : clicks) EXPECT_EQ(window.click(at), written) << where;
}

}  // namespace
}  // namespace qv::test
