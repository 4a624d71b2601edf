/*
 * Checks Q_Steady, which compares the mean of a box in the current frame with that in a reference
 * frame and corrects the picture by the difference. `steady` builds a clip with a picture for each
 * side, and most tests then read a pixel whose corrected level can be worked out by hand.
 */
#include "tests/support/rig.h"

namespace qv::test {
namespace {

constexpr Size size{16, 8};
constexpr int modeCount = 6;

Picture flat(HostColour colour, Size of = size) {
    return pictureOf(of, [=](int, int) { return colour; });
}

/// Frame 0 is to be corrected. Frame 5, the default reference, and the frames after it are `reference`.
Rig steady(Picture current, Picture reference, const Settings& settings = {}) {
    const auto frame = [=](int number) { return number < 5 ? current : reference; };
    return {"Q_Steady", std::make_shared<standin::Clip>(8, frame), settings};
}

std::string mode(int item) { return "Mode=" + std::to_string(item); }

TEST(Steady, EachLawTakesTheBoxToTheReference) {
    // The box holds (80, 100, 150), and should hold (120, 90, 160): luminances of 99.73 and 106.97.
    const Picture current =
        pictureOf(size, [](int x, int) { return x == 0 ? argb(7, 30, 201, 250) : argb(255, 80, 100, 150); });
    // Red 30 shows the laws, with box means of 80 and 120: the gamma that takes 80 to 120 gives
    // 63, the gain 30 x 1.5 = 45, the offset 30 + 40 = 70. The items between them do the same with
    // the luminances and give 35, 32 and 37. Alpha stays 7.
    const HostColour expected[modeCount] = {argb(7, 63, 195, 250), argb(7, 35, 204, 250), argb(7, 45, 180, 255),
                                            argb(7, 32, 215, 255), argb(7, 70, 191, 255), argb(7, 37, 208, 255)};
    Rig rig = steady(current, flat(argb(0, 120, 90, 160)), {"Box X Size=6"});
    for (int item = 1; item <= modeCount; ++item)
        EXPECT_TRUE(samePicture(rig.set({mode(item)}).render(), flat(expected[item - 1]), {1, {{0, 0, 1, 1}}})) << item;
}

TEST(Steady, AFrameThatIsItsOwnReferenceKeepsEveryLevel) {
    // Red and blue each run through all 256 levels.
    const Picture levels = pictureOf({16, 16}, [](int x, int y) { return argb(x, x + 16 * y, y, 16 * x + y); });
    Rig rig = steady(levels, flat(grey(200), levels.size()), {"Source Frame=0"});
    for (int item = 1; item <= modeCount; ++item) EXPECT_TRUE(samePicture(rig.set({mode(item)}).render(), levels));

    rig.set({"Source Frame=5"}).instance.options.timeStep = 0;
    EXPECT_TRUE(samePicture(rig.render(), levels));
    // Restores the time step, so that the failing checkout alone is tested next.
    rig.instance.options = {};
    rig.instance.onCheckout = [] { return HostError::BadCallbackParameter; };
    EXPECT_TRUE(samePicture(rig.render(), levels));
}

TEST(Steady, ATenthOfTheWidthIsCroppedAtItsOwnColumn) {
    const Picture ramp = pictureOf({200, 2}, [](int x, int) { return grey(x); });
    Rig rig = steady(ramp, ramp, {"Box X Size=6", "Source Crops/X Method=Repeat", "Source Crops/Left=10"});
    EXPECT_EQ(rig.render().at(0, 0), grey(20));
}

TEST(Steady, MeansThatTellNothingLeaveTheirChannelAlone) {
    const Picture current = pictureOf(size, [](int x, int) { return x == 0 ? grey(90) : argb(255, 0, 255, 40); });
    // Gamma can do nothing with a mean of 0 or 255. Gain skips red, whose mean is 0, but takes
    // green to 90 x 51 / 255 = 18 and blue to 0.
    Rig rig = steady(current, flat(argb(255, 100, 51, 0)), {"Box X Size=6"});
    EXPECT_EQ(rig.set({"Mode=Colour Gamma"}).render().at(0, 0), grey(90));
    EXPECT_EQ(rig.set({"Mode=Colour Gain"}).render().at(0, 0), argb(255, 90, 18, 0));
}

TEST(Steady, TheBoxIsScaledAboutItsCentreAndCropsSpareTheReference) {
    // Columns 1 to 5: a mean of 30 in the reference, and of 42 where the crop repeats column 4.
    const Picture ramp = pictureOf(size, [](int x, int) { return grey(10 * x); });
    Rig rig = steady(ramp, ramp, {"Mode=Colour Offset", "Box Position=3.9,2", "Box X Size=11", "X Method=Repeat"});
    // Left=25 crops at column 4, so the box reads 40 four times and 50 once. Frame 50000 lies far
    // beyond the clip's 8 frames, yet must still serve as the reference.
    rig.set({"Left=25", "Source Frame=50000"}).instance.options.downsample = 2;
    EXPECT_NEAR(rig.render().at(10, 0).red, 100 + 30 - 42, 1);
}

TEST(Steady, AHugeBoxMeasuresWithoutDrift) {
    // Five million samples of 120 add up to 600 million, well past 2^24, where a running sum in
    // float starts to lose units.
    Rig rig = steady(flat(grey(120)), flat(grey(240)), {"Mode=Colour Gain", "Box X Size=5000", "Box Y Size=1000"});
    EXPECT_TRUE(samePicture(rig.render(), flat(grey(240))));
}

}  // namespace
}  // namespace qv::test
