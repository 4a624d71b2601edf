#include "plugins/warp/ripple/ripple_field.h"
#include "standin/effect_window.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

constexpr Size size{64, 56};
constexpr double turn = 2 * std::numbers::pi;

/// Each pixel tells where it is, at 4 levels to the pixel.
Picture coordinates() {
    return pictureOf(size, [](int x, int y) { return argb(255, 4 * x, 4 * y, 0); });
}

Picture rippleOf(Picture input, const Settings& settings) {
    return Rig("Q_Ripple", std::move(input), {"Radius=24", "Amount=3", "Wavelength=7", "Number of Waves=2"})
        .set(settings)
        .render();
}

TEST(Ripple, PushesByACosineUnderTheRingsEnvelopeInEachMode) {
    for (const auto& [mode, waves] :
         {std::pair<std::string, int>{"Squeeze", 2}, {"Shift", 2}, {"Zig Zag", 2}, {"Squeeze", 5}}) {
        const auto expected = [&mode = mode, ringWidth = 7 * waves](int x, int y) {
            const double dx = x + 0.5 - 32, dy = y + 0.5 - 28, r = std::hypot(dx, dy), depth = (24 - r) / ringWidth;
            const double envelope = depth > 0 && depth < 1 ? (1 - std::cos(depth * turn)) / 2 : 0;
            const double push = 3 * std::cos(r / 7 * turn) * envelope;
            const auto [alongX, alongY] = mode == "Shift"     ? std::pair(0.5, std::sqrt(0.75))
                                          : mode == "Squeeze" ? std::pair(dx / r, dy / r)
                                                              : std::pair(dy / r, dx / r);
            return argb(255, int(4 * (x + push * alongX)), int(4 * (y + push * alongY)), 0);
        };
        const Picture actual = rippleOf(
            coordinates(), {"Mode=" + mode, "7=" + std::to_string(waves), "Shift Angle=60", "Filtering=Medium"});
        EXPECT_TRUE(samePicture(actual, pictureOf(size, expected), {.levels = 1})) << mode << ", " << waves;
    }
}

TEST(Ripple, LeavesThePictureAloneWithoutARing) {
    const Picture input = noisePicture(size);
    for (const Settings& settings : {Settings{"Amount=0"}, {"Radius=0"}, {"Wavelength=0", "13=on"}, {"7=0", "13=on"}})
        EXPECT_TRUE(samePicture(rippleOf(input, settings), input)) << settings[0];
}

TEST(Ripple, AWhiteMatteTakesTheNearestPixelAsNoMatteDoes) {
    // A ring round the corner pushes reads across the top and left of the frame, and so across both seams.
    const Picture input = noisePicture(size);
    for (const std::string lit : {"off", "on"}) {
        Rig rig("Q_Ripple", input, {"Filtering=Low", "Position=6,5", "13=" + lit});
        rig.set({"Source Crops/X Method=Wrap", "Source Crops/Y Method=Reflect"});
        const Picture unmatted = rig.render();
        EXPECT_TRUE(samePicture(rig.setLayer("Matte", Picture(size, grey(255))).render(), unmatted)) << lit;
    }
}

TEST(Ripple, TheSurfaceTiltsWhateverTheAmountAndFadesWithTheMatte) {
    ripple::RingWaveField field({.radii = {100, 100}}, {.wavelength = 64, .amount = 0}, 40);
    field.update();
    // The middle of the ring, a quarter of a wave past a crest.
    Vec2 point{0, 80};
    Vec3 normal{};
    field.normalAt(point, normal, 0.5f);
    EXPECT_EQ(point, (Vec2{0, 80}));
    EXPECT_NEAR((normal - Vec3{0, -1, 1}.normalised() * 0.5f).length(), 0, 1e-5);

    point = {0, 59};
    field.displaceWithNormal(point, normal);
    EXPECT_EQ(normal, Vec3::zero);
}

TEST(Ripple, TheHandlesSitOnTheRimAndTheWaveAndTheSunShowsOnlyWhenLit) {
    enum Param { Position = 3, Radius, Amount, Wavelength, Direction = 15, Elevation, ViewerControl = 45 };
    // 0.496 of a pixel of the Viewer to each of the layer's; a turn of 30 degrees runs clockwise on the screen.
    Rig rig("Q_Ripple", Picture({500, 250}, grey(0)),
            {"Position=150,125", "Radius=110", "Amount=24", "Wavelength=50", "Rotation=30"});
    standin::EffectWindow window(rig.instance);
    // From the position's picture, 150 x 0.496 right of the preview's first pixel and 125 x 0.496 below it.
    const auto at = [frame = window.frameOf(ViewerControl)](float x, float y) {
        return standin::Position{frame.left + 2 + int(std::lround(74.4f + x)),
                                 frame.top + 16 + int(std::lround(62 + y))};
    };
    // Along the ring's turned x axis, and up from it.
    const Vec2 along{std::sqrt(3.0f) / 2, 0.5f}, up{0.5f, -std::sqrt(3.0f) / 2};
    const auto alongAndUp = [&](float x, float y) { return at(along.x * x + up.x * y, along.y * x + up.y * y); };
    const auto value = [&](int param) { return std::get<Fixed>(rig.instance.value(param)) / double(fixedOne); };

    EXPECT_EQ(window.drag(at(33, -44), at(36, -48)), std::set<int>{Radius});
    EXPECT_NEAR(value(Radius), 120, 2);
    // The marker ends one wavelength along, and the crest is a quarter of a wave along and the amount up. The wave
    // writes both of its parameters at every step.
    EXPECT_EQ(window.drag(alongAndUp(25, 0), alongAndUp(35, 0)), (std::set<int>{Amount, Wavelength}));
    EXPECT_NEAR(value(Wavelength), 70, 2);
    EXPECT_NEAR(value(Amount), 24, 0.01);
    window.drag(alongAndUp(8.75f, 12), alongAndUp(8.75f, 17));
    EXPECT_NEAR(value(Amount), 34, 2);
    EXPECT_NEAR(value(Wavelength), 70, 2);
    EXPECT_EQ(window.drag(at(0, 0), at(-16, 0)), std::set<int>{Position});

    const auto dragSun = [&] { return window.drag(at(87, -37), at(94, -11)); };
    EXPECT_TRUE(dragSun().empty());
    rig.set({"13=on"});
    window.showFrame(0);
    EXPECT_EQ(dragSun(), (std::set<int>{Direction, Elevation}));
}

}  // namespace
}  // namespace qv::test
