/*
 * Checks which frame of a clip is shown at a given time, both through whole renders and by calling
 * jumbledFrame directly. In countingClip a pixel's grey names its frame, so framesShown can read
 * the order back from rendered pictures.
 */
#include <set>

#include "plugins/stylise/jumble/jumble_timeline.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

/// Each frame shows the low byte of its number.
std::shared_ptr<standin::Clip> countingClip(int length) {
    return std::make_shared<standin::Clip>(length, [](int frame) { return Picture({3, 2}, grey(frame)); });
}

std::vector<int> framesShown(Rig& rig, int first, int end) {
    std::vector<int> shown;
    for (int frame = first; frame < end; ++frame) shown.push_back(rig.render(frame).at(2, 1).red);
    return shown;
}

TEST(Jumble, PlaysRunsOfFramesFromNearby) {
    Rig rig("Q_Jumble", countingClip(100));
    // Five runs of five consecutive frames, starting at 11, 6, 5, 2 and 14.
    EXPECT_EQ(framesShown(rig, 0, 25),
              (std::vector{11, 12, 13, 14, 15, 6, 7, 8, 9, 10, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 14, 15, 16, 17, 18}));
    EXPECT_EQ(framesShown(rig.set({"Seek Range=0"}), 96, 100), (std::vector{96, 97, 98, 99}));
}

TEST(Jumble, HoldRandomnessCountsHundredthsOfAFrame) {
    // With so wide a range, no run happens to go on where the one before it ended.
    const jumble::JumbleSettings settings{.seekRange = 5000, .holdRandomness = 1.5f};
    AbortRecord abort;
    std::set<int> lengths;
    for (int frame = 1, start = 0; frame < 300; ++frame) {
        if (jumbledFrame(settings, frame, 9999, abort) != jumbledFrame(settings, frame - 1, 9999, abort) + 1)
            lengths.insert(frame - std::exchange(start, frame));
    }
    EXPECT_EQ(lengths, (std::set{5, 6}));

    Rig steady("Q_Jumble", countingClip(100)), almost("Q_Jumble", countingClip(100), {"Hold Randomness=99"});
    EXPECT_EQ(framesShown(almost, 0, 40), framesShown(steady, 0, 40));
}

TEST(Jumble, TimesBetweenAndBeforeFramesMoveWithTheirSegment) {
    AbortRecord abort;
    // Time 4.5 gives the same 15 as frame 4 in the first test.
    EXPECT_EQ(jumble::jumbledFrame({}, 4.5, 99, abort), 15);
    EXPECT_EQ(jumble::jumbledFrame({}, -3, 99, abort), 8);
    EXPECT_EQ(jumble::jumbledFrame({.frameHold = 0}, 500, 99, abort), 99) << "beyond the clip";
}

TEST(Jumble, LateFramesAreNotOneShort) {
    Rig rig("Q_Jumble", countingClip(20000), {"Seek Range=0"});
    // Frame 16760 shows grey 120, its low byte, so an error of one frame changes the colour.
    for (int frame = 16760; frame < 16770; ++frame) EXPECT_EQ(rig.render(frame).at(0, 0), grey(frame));
}

TEST(Jumble, ShowsTheCurrentInputWithoutATimeStep) {
    Rig rig("Q_Jumble", countingClip(100));
    rig.instance.options.timeStep = 0;
    // With a time step, frame 7 would show 8, as in the first test's list.
    EXPECT_EQ(rig.render(7).at(0, 0), grey(7));
}

}  // namespace
}  // namespace qv::test
