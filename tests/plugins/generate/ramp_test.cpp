/*
 * Renders ramps through a rig and checks them against pictures worked out here from short
 * formulas. RampRig lays a test's settings over plain defaults and sets the colour keys last. The
 * layout and repeat tests turn a pixel into a position t along the ramp, clamp, shift or fold it,
 * and cut the resulting level to an integer. The mask and keyframe tests instead compare one rig
 * with a second one that is given the expected keys directly.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tests/plugins/generate/gradients.h"

namespace qv::test {
namespace {

// Columns 65 and 66 lie beyond the default stop at column 64, so the picture also shows what
// follows the end of the ramp.
constexpr Size size{67, 45};
constexpr double pi = std::numbers::pi;

/// Linear and without dither; unless the settings differ, a directional ramp from column 0 to column 64.
struct RampRig : Rig {
    // The settings are applied after the defaults, so a test that passes "Stop=48,0" replaces the
    // "Stop=64,0" given here.
    explicit RampRig(const Keys& keys, const Settings& settings = {})
        : Rig("Q_Ramp", noisePicture(size),
              {"Gradient Type=Directional", "Start=0,0", "Stop=64,0", "Smooth Gradient=off", "Dithered=off",
               "Process Alpha=Yes"}) {
        set(settings);
        instance.set(gradientParam, flatGradient(keys));
    }
};

double unit(double t) { return std::clamp(t, 0.0, 1.0); }

TEST(Ramp, StartsAsARainbowAndRecordsItsKeys) {
    // With the stop at column 5, columns 0 to 5 fall on t = 0, 0.2, 0.4, 0.6, 0.8 and 1, one for
    // each expected colour.
    Rig rig("Q_Ramp", noisePicture(size), {"Gradient Type=Directional", "Start=0,0", "Stop=5,0", "Dithered=off"});
    const Picture row = rig.render();
    const HostColour rainbow[] = {argb(255, 255, 0, 0), argb(255, 255, 127, 0), argb(255, 255, 255, 0),
                                  argb(255, 0, 255, 0), argb(255, 0, 0, 255),   argb(255, 255, 0, 255)};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(row.at(x, 0), rainbow[x]) << x;
    // 63 has its six lowest bits set, one bit for each of the six colours; the mask test below
    // shows that bit i stands for key i.
    EXPECT_EQ(std::ranges::count(rig.instance.save(), 63), 1);
}

TEST(Ramp, LaysOutEachTypeWhereItsHandlesAre) {
    // From the centre, with pixels twice as wide as high, turned back by 30 degrees and divided by the radii.
    const auto local = [](double x, double y) {
        // The divisors are the two radii at half resolution: a radius of 80 becomes 40, and an
        // aspect of 25 takes a quarter off the second, leaving 30. The centre itself is not
        // halved.
        const double dx = (x - 30) * 2, dy = y - 20, c = std::cos(pi / 6), s = std::sin(pi / 6);
        return std::pair((dx * c + dy * s) / 40, (dy * c - dx * s) / 30);
    };
    // The directional ramp projects onto the vector (20, 10) from start to stop, whose squared
    // length is 500: at (50, 30) this gives (400 + 100) / 500 = 1. Pixel aspect and rotation have
    // no part in it. Circular and radial ramps are measured half a pixel further on, the other two
    // at the pixel's own coordinates.
    const std::pair<std::string, std::function<double(double, double)>> cases[] = {
        {"Directional", [](double x, double y) { return ((x - 30) * 20 + (y - 20) * 10) / 500; }},
        {"Circular",
         [&](double x, double y) { return std::hypot(local(x + .5, y + .5).first, local(x + .5, y + .5).second); }},
        {"Radial",
         [&](double x, double y) {
             // Dividing by a full turn and adding a half maps the angle to 0..1. The seam, where 1
             // meets 0, runs along negative v.
             return std::atan2(local(x + .5, y + .5).first, local(x + .5, y + .5).second) / (2 * pi) + 0.5;
         }},
        {"Polygonal", [&](double x, double y) {
             const auto [u, v] = local(x, y);
             // This equals 1 on a triangle whose corners lie on the unit circle: (0, 1) gives 1
             // through the second term, and (0.866, -0.5) gives 1 through both.
             return std::max(-2 * v, v + std::sqrt(3) * std::abs(u));
         }}};
    for (const auto& layout : cases) {
        RampRig rig(blackToWhite, {"Gradient Type=" + layout.first, "Start=30,20", "Stop=50,30", "Radius=80",
                                   "Aspect=25", "Rotation=30", "Number of Sides=3"});
        rig.instance.options.downsample = 2;
        rig.instance.options.pixelAspect = {2, 1};
        const Picture expected =
            pictureOf(size, [&](int x, int y) { return grey(int(unit(layout.second(x, y)) * 255)); });
        EXPECT_TRUE(samePicture(rig.render(), expected, {.levels = 1})) << layout.first;
    }
}

TEST(Ramp, RepeatsShiftsAndWraps) {
    // Folding functions: part(2.25) is 0.25, and peak rises from 0 to 1 at the middle and falls
    // back to 0.
    const auto part = [](double u) { return u - std::floor(u); };
    const auto peak = [](double u) { return 1 - std::abs(2 * u - 1); };
    // The middle key has index 2 but position 0.5, so the index order differs from the order along
    // the ramp. `open` is the same curve as a formula: 0 at the start, 1 half way, 0.5 at the end.
    const Keys tent{{0, {0, 0, 0, 0, 1}}, {2, {0.5f, 1, 1, 1, 1}}, {1, {1, 0.5f, 0.5f, 0.5f, 1}}};
    const auto open = [](double u) { return u < 0.5 ? 2 * u : 1.5 - u; };
    // Outside the ramp the repeated copies hold the end colours; without that case, part(3) = 0
    // would put the start colour at t = 1. When start and stop coincide, a shift of -25 gives
    // open(0.25) = 0.5 everywhere. A cyclical ramp returns to its start colour, so the last key's
    // grey does not show, and the shift is taken off after multiplying by the copies.
    const std::pair<Settings, std::function<double(double)>> cases[] = {
        {{"Copies=3"}, [&](double t) { return open(t <= 0   ? 0
                                                   : t >= 1 ? 1
                                                            : part(3 * t)); }},
        {{"Cyclic Shift=25"}, [&](double t) { return open(unit(t - 0.25)); }},
        {{"Stop=16,0", "Cyclic Shift=-25"}, [&](double) { return open(0.25); }},
        {{"Cyclical Gradient=on", "Copies=2", "Cyclic Shift=25"}, [&](double t) { return peak(part(2 * t - 0.25)); }},
        {{"Cyclical Gradient=on", "Smooth Gradient=on"},
         [&](double t) { return std::pow(peak(part(t)), 2) * (3 - 2 * peak(part(t))); }}};
    for (const auto& c : cases) {
        // The start at column 16 makes t negative to its left, and columns 49 to 66 lie beyond t =
        // 1, so both outsides are compared.
        const Picture expected =
            pictureOf(size, [&](int x, int) { return grey(int(c.second((x - 16) / 32.0) * 255)); });
        EXPECT_TRUE(samePicture(RampRig(tent, {"Start=16,0", "Stop=48,0"}).set(c.first).render(), expected))
            << testing::PrintToString(c.first);
    }
}

TEST(Ramp, WithoutARadiusShowsTheStartColourOrOnACyclicRampNothing) {
    for (const std::string type : {"Circular", "Radial", "Polygonal"}) {
        // The shift would move a black to white ramp to a middle grey if it were applied, so black
        // shows that it is left out here.
        RampRig rig(blackToWhite, {"Gradient Type=" + type, "Radius=0", "Cyclic Shift=-50"});
        EXPECT_TRUE(samePicture(rig.render(), Picture(size, grey(0)))) << type;
        EXPECT_TRUE(samePicture(rig.set({"Cyclical Gradient=on"}).render(), Picture(size, argb(0, 0, 0, 0)))) << type;
    }
}

TEST(Ramp, DithersAllChannelsAlikeAndEachRowDifferently) {
    // The level lies between 127 and 128, and a quarter of the pixels is expected to be raised to
    // 128: about 753 of 3015.
    constexpr float level = 127.75f / 255;
    RampRig rig({{0, {0, level, level, level, level}}, {1, {1, level, level, level, level}}}, {"Dithered=on"});
    const Picture picture = rig.render();
    int raised = 0, raisedInTwoRows = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const int v = picture.at(x, y).red == 128 ? 128 : 127;
            ASSERT_EQ(picture.at(x, y), argb(v, v, v, v));
            raised += v == 128;
            // If the rows are independent, a raised pixel has a raised one below it in a quarter
            // of the cases, so a sixteenth of all pixels, about 188. With the same noise in each
            // row the count would equal `raised`. The modulo pairs the last row with the first.
            raisedInTwoRows += v == 128 && picture.at(x, (y + 1) % size.height).red == 128;
        }
    }
    EXPECT_NEAR(raised, size.width * size.height / 4, 80);
    EXPECT_NEAR(raisedInTwoRows, size.width * size.height / 16, 50);
}

TEST(Ramp, CompositesOverTheSourceByItsKeysAlpha) {
    // The first key is fully transparent and must leave the source as it is at column 0; the
    // second is opaque red and must cover it at column 64.
    RampRig rig({{0, {0, 0, 0, 0, 0}}, {1, {1, 1, 0, 0, 1}}}, {"Blending/Method=Composite", "Process Alpha=Opaque"});
    HostColour source = noisePicture(size).at(0, 9);
    source.alpha = 255;
    EXPECT_EQ(rig.render().at(0, 9), source);
    EXPECT_EQ(rig.render().at(64, 9), argb(255, 255, 0, 0));
}

TEST(Ramp, TakesItsKeysFromTheMaskUnlessThatLacksAnEnd) {
    const Keys three = with(blackToWhite, {{2, {0.5f, 1, 0, 0, 1}}});
    // Mask 3 keeps keys 0 and 1 and drops the middle one. Masks 5 and 2 lack key 1 and key 0, the
    // two ends, so the keys fall back to all three.
    for (const auto& [mask, keys] : {std::pair{3, blackToWhite}, {7, three}, {5, three}, {2, three}})
        EXPECT_TRUE(samePicture(RampRig(three, {"About=" + std::to_string(mask)}).render(), RampRig(keys).render()))
            << mask;
}

TEST(Ramp, FillsAKeyFromTheKeyframesThatHoldIt) {
    const auto withKey = [](float position, float red) { return with(blackToWhite, {{2, {position, red, 0, 1, 1}}}); };
    RampRig rig(blackToWhite);
    rig.instance.options.timeStep = 1;
    rig.instance.options.timeScale = 16;
    const std::map<int, Keys> keyframes{{0, blackToWhite},  {8, withKey(0.125f, 1)}, {16, withKey(0.25f, 0)},
                                        {24, blackToWhite}, {48, withKey(0.75f, 1)}, {56, blackToWhite}};
    for (const auto& [frame, keys] : keyframes) rig.instance.set(gradientParam, flatGradient(keys), frame);
    rig.render(16);  // records the mask
    rig.instance.load(rig.instance.save());

    // Key 2 exists only at frames 8, 16 and 48. Frame 4 takes it from frame 8 and frame 60 from
    // frame 48. Frame 24 lies a quarter of the way from 16 to 48, although a keyframe without the
    // key sits there: position 0.25 + 0.5 / 4 = 0.375, red 0.25.
    const std::map<int, Keys> expected{
        {4, withKey(0.125f, 1)}, {24, withKey(0.375f, 0.25f)}, {32, withKey(0.5f, 0.5f)}, {60, withKey(0.75f, 1)}};
    for (const auto& [frame, keys] : expected)
        EXPECT_TRUE(samePicture(rig.render(frame), RampRig(keys).render())) << frame;

    int checkouts = 0;
    // The first two checkouts succeed and the third fails, so the render has to give back what it
    // already holds before the error leaves it.
    rig.instance.onCheckout = [&] { return ++checkouts == 3 ? HostError::BadCallbackParameter : HostError::None; };
    EXPECT_THROW(rig.render(32), standin::PluginError);
    EXPECT_EQ(rig.instance.openCheckouts(), 0u);
}

}  // namespace
}  // namespace qv::test
