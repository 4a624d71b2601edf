#include "plugins/warp/ripple/ripple_field.h"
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

}  // namespace
}  // namespace qv::test
