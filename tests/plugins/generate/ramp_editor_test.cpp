/*
 * Works the gradient editor and the preview of Q_Ramp with simulated mouse presses, then compares
 * the stored keys, the render and the pixels of the window. The fixture places the gradient so
 * that column x of the render is position x / 500, and its helpers turn positions on the ramp into
 * points in the window. `show` replaces the value from outside the editor, while `insertKey` and
 * `slide` go through it. The last two tests do without the fixture: one drags the preview's
 * handles, the other calls ColourPicker directly.
 */
#include "plugins/generate/ramp/colour_picker.h"
#include "standin/effect_window.h"
#include "tests/plugins/generate/gradients.h"

namespace qv::test {
namespace {

using standin::Position;

enum Param { Stop = 11, Radius, ViewerControl = 34 };

// Heights in the editor, from its bottom.
constexpr int track = 190, upperStrip = 160, dropZone = 115, toggle = 85;
// By index: hue, saturation and value, or red, green and blue once the toggle is clicked; the last
// row is alpha.
constexpr int sliderRows[] = {79, 58, 36, 15};

/// The render shows the gradient from column 0 to column 500, and the Viewer shows that at half its size.
struct RampEditor : testing::Test {
    // Window rows count downwards, so a height is taken off the frame's bottom.
    Position inEditor(int x, int height) const {
        const HostRect frame = window.frameOf(gradientParam);
        return {frame.left + x, frame.bottom - height};
    }
    // The bar runs from 11 to 240, so one pixel is 1 / 229 = 0.0044 of the ramp. Positions read
    // back after a drag are that coarse, hence tolerances of 0.005.
    Position onBar(double t, int height) const { return inEditor(int(std::lround(11 + t * 229)), height); }

    // A press in the drop zone starts a new key, and only letting go on the track keeps it.
    void insertKey(double t) { window.drag(onBar(t, dropZone), onBar(t, track)); }
    /// To one of its ends.
    void slide(int slider, int end) {
        // Both ends lie beyond the slider, so it stops at its limit whatever its exact width.
        window.drag(inEditor(150, sliderRows[slider]), inEditor(end ? 400 : 0, sliderRows[slider]));
    }
    void show(const Keys& keys, std::optional<int> keyframe = {}) {
        rig.instance.set(gradientParam, flatGradient(keys), keyframe);
        rig.set({"About=0"});
        window.showFrame(0);
    }
    HostColour shown(Position at) const { return window.picture().at(at.x, at.y); }

    // `rig` must stay above `window`, which is built from its instance. Dithering is off so that
    // single pixels can be compared.
    Rig rig{"Q_Ramp", Picture({500, 250}), {"Gradient Type=Directional", "Start=0,0", "Stop=500,0", "Dithered=off"}};
    standin::EffectWindow window{rig.instance};
};

TEST_F(RampEditor, AKeyIsInsertedDraggedRecolouredAndDeleted) {
    show(blackToWhite);
    const Picture before = rig.render();
    window.click(onBar(0.5, dropZone));
    EXPECT_EQ(keysOf(rig.instance), blackToWhite) << "let go in the drop zone";

    insertKey(0.25);
    EXPECT_NEAR(keysOf(rig.instance).at(2)[1], 0.156, 0.005) << "the strip's own colour";
    // The press is 5 pixels right of the key, and the key must still end at 0.6: it follows the
    // pointer and does not keep that distance, which would leave it near 0.58.
    window.drag(onBar(0.27, track), onBar(0.6, upperStrip));
    const float position = keysOf(rig.instance).at(2)[0];
    EXPECT_NEAR(position, 0.6, 0.005);

    slide(1, 1);
    slide(2, 1);
    EXPECT_EQ(keysOf(rig.instance).at(2), (std::array<float, 5>{position, 1, 0, 0, 1}));
    window.click(inEditor(30, toggle));
    slide(2, 1);
    slide(3, 0);
    EXPECT_EQ(keysOf(rig.instance).at(2), (std::array<float, 5>{position, 1, 0, 1, 0}));
    // The key's alpha is 0 by now, yet the swatch shows its colour opaque.
    EXPECT_EQ(shown(inEditor(30, 40)), argb(255, 255, 0, 255)) << "the swatch";

    const Picture edited = rig.render();
    EXPECT_TRUE(
        samePicture(Picture({1, 1}, edited.at(299, 0)), Picture({1, 1}, argb(255, 255, 0, 255)), {.levels = 1}));
    rig.instance.load(rig.instance.save());
    window.showFrame(0);
    EXPECT_TRUE(samePicture(rig.render(), edited));

    // An end dragged to the drop zone stays, while the same drag deletes the key at 0.6.
    window.drag(onBar(1, track), onBar(0.9, dropZone));
    window.drag(onBar(0.6, track), onBar(0.6, dropZone));
    EXPECT_EQ(keysOf(rig.instance), blackToWhite);
    EXPECT_TRUE(samePicture(rig.render(), before));
}

TEST_F(RampEditor, HoldsFourteenKeysAndNoMore) {
    show(blackToWhite);
    for (int i = 1; i <= 12; ++i) insertKey(i / 14.0);
    // The key inserted last is still selected, so this turns record 13 black, which the render
    // below looks for.
    slide(2, 0);
    const Keys full = keysOf(rig.instance);
    ASSERT_EQ(full.size(), 14u);
    insertKey(13 / 14.0);
    EXPECT_EQ(keysOf(rig.instance), full);

    rig.instance.load(rig.instance.save());
    EXPECT_LE(rig.render().at(int(full.at(13)[0] * 500), 0).red, 1) << "the last key is black";
}

TEST_F(RampEditor, ARedrawDuringThePressKeepsTheNewKey) {
    Keys keys = keysOf(rig.instance);
    window.press(onBar(0.3, dropZone));
    window.redraw();
    // Let go in the drop zone, the new key must leave no trace in the value, even with a redraw in
    // between.
    window.release(onBar(0.3, dropZone));
    EXPECT_EQ(keysOf(rig.instance), keys);
}

TEST_F(RampEditor, FollowsAValueWithAsManyKeysInOtherRecords) {
    show(with(blackToWhite, {{2, {0.3f, 1, 0, 0, 1}}}));
    const Keys other = with(blackToWhite, {{9, {0.7f, 0, 1, 0, 1}}});
    // The number of keys stays at three and only the record changes, so an editor that compared
    // counts would miss it.
    show(other);
    EXPECT_EQ(shown(onBar(0.7, track + 3)), argb(255, 0, 255, 0));
    // Selecting a key must not write back keys the editor held from the earlier value.
    window.click(onBar(0, track));
    EXPECT_EQ(keysOf(rig.instance), other);
}

TEST_F(RampEditor, AKeyMadeAtOneKeyframeHoldsAtTheOthers) {
    show(blackToWhite, 0);
    show(blackToWhite, 10);
    insertKey(0.5);
    slide(2, 0);
    // The value stored at frame 10 keeps its two keys, and still the middle is black there: the
    // key made at frame 0 is used where a keyframe has none in that record. Black to white alone
    // would give a mid grey.
    EXPECT_EQ(keysOf(rig.instance, 10), blackToWhite);
    EXPECT_EQ(rig.render(5).at(250, 0), grey(0));
    EXPECT_EQ(rig.render(10).at(250, 0), grey(0));
}

TEST_F(RampEditor, AKeyDraggedOntoAnEndLeavesThatInSightAndInReachAndItsOwnLabelInTheStrip) {
    show(with(blackToWhite, {{2, {0.3f, 1, 0, 0, 1}}}));
    window.drag(onBar(0.3, track), inEditor(0, track));
    ASSERT_EQ(keysOf(rig.instance).at(2)[0], 1 / 1024.0f) << "as near the start as a key can be";

    // Beside the strip, left of its frame at 11, is only the editor's grey: the label "1" lies inside.
    for (int height = 145; height < 175; ++height) {
        for (int x = 3; x < 11; ++x) ASSERT_EQ(shown(inEditor(x, height)), grey(153)) << x << ' ' << height;
    }
    // The black start key shows beyond the ramp, on the outer half of its marker, and is taken there.
    EXPECT_EQ(shown(inEditor(9, track + 3)), grey(0));
    // The two keys are 229 / 1024 = 0.22 pixels apart, so only the outer half of the marker can
    // tell them apart.
    window.click(inEditor(8, track));
    // Saturation goes up while the colour is still black, so the picker has to remember it until
    // value follows.
    slide(1, 1);
    slide(2, 1);
    EXPECT_EQ(keysOf(rig.instance).at(0), (std::array<float, 5>{0, 1, 0, 0, 1}));
    EXPECT_EQ(keysOf(rig.instance).at(2), (std::array<float, 5>{1 / 1024.0f, 1, 0, 0, 1}));
}

/// Over a frame of 496 x 248, whose preview of 248 x 124 is half its size.
TEST(RampViewer, EachTypeHasItsOwnHandles) {
    Rig rig{"Q_Ramp", Picture({496, 248}), {"Start=200,120", "Stop=400,200", "Radius=100", "Number of Sides=3"}};
    standin::EffectWindow window{rig.instance};
    const auto dragged = [&](const std::string& type, Position from, Position to) {
        // Earlier drags change Radius, so it is put back to 100 each time.
        rig.set({"Gradient Type=" + type}).set({"Radius=100"});
        window.showFrame(0);
        // From the centre of the preview's upper left pixel.
        const HostRect frame = window.frameOf(ViewerControl);
        return window.drag({frame.left + 2 + from.x, frame.top + 16 + from.y},
                           {frame.left + 2 + to.x, frame.top + 16 + to.y});
    };
    const auto number = [&](int index) { return std::get<Fixed>(rig.instance.value(index)) / double(fixedOne); };
    // Stop lies at 200, 100 in the preview, but Radial offers no handle there.
    EXPECT_TRUE(dragged("Radial", {200, 100}, {210, 100}).empty());
    EXPECT_EQ(dragged("Directional", {200, 100}, {210, 100}), std::set<int>{Stop});
    EXPECT_EQ(dragged("Circular", {50, 60}, {30, 60}), std::set<int>{Radius});
    // The centre is at 100, 60. Let go at 30, the edge is 70 from it, which is 140 at full size.
    EXPECT_NEAR(number(Radius), 140, 1);

    // The triangle's flat top is 25 above its centre.
    EXPECT_TRUE(dragged("Polygonal", {62, 85}, {62, 110}).empty());
    EXPECT_EQ(dragged("Polygonal", {85, 35}, {70, 10}), std::set<int>{Radius});
    // Radius grows with the pointer's distance from the centre: from 15, 25 to 30, 50 is twice as
    // far.
    EXPECT_NEAR(number(Radius), 200, 1);
    // A side can be taken past its corner, as far again as it is long.
    EXPECT_EQ(dragged("Polygonal", {150, 22}, {150, 12}), std::set<int>{Radius});
    // The right side runs from 100, 110 up to its corner at 143, 35 and on past 150, 23, where it
    // is taken. The distance grows from 62.8 to 69.3, so Radius becomes about 110.
    EXPECT_NEAR(number(Radius), 100 * std::hypot(50, 48) / std::hypot(50, 38), 1);
}

TEST(ColourPicker, KeepsAColourThroughEitherModeAndWithoutItsSliderKeepsAlpha) {
    using ramp::ColourPicker;
    ColourPicker picker("", {1, 1, 1, 0.5f}, ramp::Orientation::Vertical, ColourPicker::AlphaSlider::Without);
    // The constructor reads its colour as hue, saturation and value: 1, 1, 1 is red, not white.
    EXPECT_EQ(picker.currentColour(), (ramp::RampColour{1, 0, 0, 0.5f})) << "hue 1 is hue 0";
    constexpr float levels[] = {0, 0.3f, 0.9f};
    for (int i = 0; i < 27; ++i) {
        // The digits of i in base 3 pick the levels, so all 27 mixtures occur, black and greys
        // among them, which have no hue of their own.
        const ramp::RampColour colour{levels[i % 3], levels[i / 3 % 3], levels[i / 9], 1};
        picker.setColour(colour, ColourPicker::Notify::No);
        picker.setMode(i % 2 ? ColourPicker::Mode::Hsv : ColourPicker::Mode::Rgb);
        const auto [red, green, blue, alpha] = subtractColours(picker.currentColour(), colour);
        EXPECT_NEAR(std::hypot(red, green, blue), 0, 1e-6) << i;
        // The colour set has alpha 1, but without a slider the picker keeps its 0.5.
        EXPECT_EQ(alpha, -0.5f);
    }
}

}  // namespace
}  // namespace qv::test
