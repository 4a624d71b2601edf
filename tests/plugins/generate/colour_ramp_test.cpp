/*
 * Exercises ColourRamp and the vector arctangent directly, with no host or render. A key has an
 * index, its place along the ramp, which changes as keys pass each other, and a slot, the record
 * that holds it, which stays. Edits return the key's new index or `noKey`; loading appends slots,
 * fills them and then calls `refresh`, which must leave each key in a cell of its own.
 */
#include "plugins/generate/ramp/colour_ramp.h"

#include <gtest/gtest.h>

#include "plugins/generate/ramp/arctangent.h"

namespace qv::ramp {
namespace {

constexpr int noKey = ColourRamp::noKey;
constexpr RampColour red{1, 0, 0, 1}, black{0, 0, 0, 1}, white{1, 1, 1, 1};
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

RampColour grey(float level) { return {level, level, level, 1}; }

TEST(ColourRamp, RunsFromKeyToKeyAndACyclicOneBackToItsStart) {
    ColourRamp ramp;
    // Smooth is the default and eases both ends: 3 * 0.25^2 - 2 * 0.25^3 = 0.15625.
    EXPECT_EQ(ramp.evaluate(0.25f), grey(0.15625f));
    ramp.smooth = false;
    EXPECT_EQ(ramp.evaluate(0.25f), grey(0.25f));
    EXPECT_EQ(ramp.evaluate(7), white);

    ramp.insertKey(red, 0.5003f);
    EXPECT_EQ(ramp.segmentAt(0.5002f).colour, black) << "in the key's cell, but before it";
    EXPECT_EQ(ramp.segmentAt(0.5003f).colour, red);
    // Both the key at 0.5003 and the end at 1 are within 0.45 of 0.6; the nearer one wins.
    EXPECT_EQ(ramp.findKeyNear(0.6f, 0.45f), 1);
    EXPECT_EQ(ramp.findKeyNear(0.75f, 0.1f), noKey);

    ramp.setCyclic(true);
    // White still lies at 1, but a cyclic ramp has come back to the black of its start there.
    EXPECT_NEAR(ramp.evaluate(1).red, 0, 1e-6);
    EXPECT_EQ(ramp.findKeyNear(0.99f, 0.1f), 0);
}

TEST(ColourRamp, EditsKeepTheEndsAndOneKeyToACell) {
    ColourRamp ramp(4);
    EXPECT_EQ(ramp.insertKey(red, 0.5002f), 1);
    // 0.5 shares cell 512 with the key at 0.5002, as 0.5002 * 1024 = 512.2.
    for (const float refused : {0.5f, 0.0f, 1.0f, -0.1f, 1.1f, notANumber})
        EXPECT_EQ(ramp.insertKey(red, refused), noKey) << refused;
    EXPECT_EQ(ramp.insertKey(white, 0.25f), 1);
    EXPECT_EQ(ramp.insertKey(white, 0.75f), noKey) << "full";

    for (const int end : {0, 3}) {
        EXPECT_EQ(ramp.moveKey(end, 0.4f), end);
        EXPECT_FALSE(ramp.deleteKey(end));
    }
    // Red passes the key at 0.25 and stops one cell from the start, so its index drops from 2 to
    // 1.
    EXPECT_EQ(ramp.moveKey(2, -5), 1);
    EXPECT_EQ(ramp.key(1).colour, red);
    EXPECT_EQ(ramp.key(1).position, 1.0f / 1024);

    ramp.moveKey(1, 0.25f);
    EXPECT_LT(ColourRamp::cellOf(ramp.key(1).position), ColourRamp::cellOf(ramp.key(2).position));

    // Separation may have put red on either side of the other key, so it is found by its slot, 2.
    // Deleting it frees that slot while slot 3 stays in use.
    EXPECT_TRUE(ramp.deleteKey(ramp.slotOf(1) == 2 ? 1 : 2));
    EXPECT_EQ(ramp.slotOf(ramp.insertKey(red, 0.9f)), 2) << "the lowest free slot";
}

TEST(ColourRamp, SeparatesAHeapOfKeysWhereverItLies) {
    for (const float position : {0.0f, 0.3f, 1.0f, -3.0f, 1.5f, 1e30f, infinity, notANumber}) {
        ColourRamp ramp;
        for (int slot = 2; slot < 14; ++slot) {
            ramp.appendSlot(slot);
            ramp.setSlotKey(slot, red, position);
        }
        ramp.refresh();
        for (int index = 1; index < 14; ++index)
            EXPECT_LT(ColourRamp::cellOf(ramp.key(index - 1).position), ColourRamp::cellOf(ramp.key(index).position));
        // Twelve keys a cell apart take up about 0.012, so a middle one stays close to where the
        // heap lay.
        EXPECT_NEAR(ramp.key(7).position, clampToUnit(position), 0.03) << position;
        EXPECT_EQ(ramp.key(0).position, 0);
        EXPECT_EQ(ramp.key(13).position, 1);
    }
}

// A key beyond an end is only brought to it in the first pass, which pushes nothing that far away; from the second
// pass on the push is 1.01 times stronger, so the key comes to rest more than a cell from the end. Limited on loading,
// it would be pushed in the first pass and rest less than a cell away.
TEST(ColourRamp, BringsAKeyBeyondAnEndToItWhileSeparating) {
    for (const float position : {1.7f, -0.5f, 1e30f, -1e30f}) {
        ColourRamp ramp;
        ramp.appendSlot(2);
        ramp.setSlotKey(2, red, position);
        ramp.refresh();
        const float distance = std::min(ramp.key(1).position, 1 - ramp.key(1).position);
        EXPECT_GT(distance, 1.0f / 1024) << position;
        EXPECT_LT(distance, 1.1f / 1024) << position;
    }
}

TEST(Arctangent, IsTheRoundedDoubleOne) {
    std::vector<float> values{0, 1e-30f, 1e30f, infinity};
    for (float v = 0.1f; v < 9; v *= 1.17f) values.push_back(v);
    for (const float y : values) {
        for (const float x : values) {
            // The four lanes cover the four quadrants. With y = 0 they also tell 0 from -0, for
            // which a negative x gives pi and -pi.
            const simd::Floats<4> ys{y, y, -y, -y}, xs{x, -x, x, -x};
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(arctangent(ys, xs)[i], float(std::atan2(double(ys[i]), double(xs[i])))) << y << ", " << x;
        }
    }
}

}  // namespace
}  // namespace qv::ramp
