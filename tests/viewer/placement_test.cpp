// Handles over the preview, through the stand-in's effect window: each sits on the pixels that show its value.
#include <cmath>

#include "imaging/vector.h"
#include "standin/effect_window.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

using standin::EffectWindow;
using standin::Position;

struct Frame {
    const char* name;
    Size size;
    PixelAspectRatio aspect{1, 1};
};

const Frame frames[] = {{"the built-in clip's size", {960, 540}},
                        {"tall", {300, 1000}},
                        {"wide", {1000, 200}},
                        {"tiny", {80, 45}},
                        {"anamorphic", {720, 486}, {9, 10}},
                        {"stretched", {960, 540}, {2, 1}}};

/// Where the window shows the output's preview, which is all of one grey.
struct PreviewArea {
    explicit PreviewArea(const Picture& window) {
        for (int y = 0; y < window.size().height; ++y) {
            for (int x = 0; x < window.size().width; ++x) {
                if (window.at(x, y) != grey(128)) continue;
                first = {std::min(first.x, x), std::min(first.y, y)};
                last = {std::max(last.x, x), std::max(last.y, y)};
            }
        }
    }

    /// Pixel u of the frame is shown on preview pixel u x scale, from the centre of the first one.
    Vec2 pointAt(Vec2 layer, Size frame) const {
        return {float(first.x) + layer.x * float(last.x - first.x + 1) / float(frame.width),
                float(first.y) + layer.y * float(last.y - first.y + 1) / float(frame.height)};
    }

    Position first{1 << 20, 1 << 20}, last{-1, -1};
};

/// The middle of the dark outline of the diamond at the gizmo's centre, found inside the preview near `near`.
Vec2 centreDiamondNear(const Picture& window, const PreviewArea& preview, Vec2 near) {
    Position first{1 << 20, 1 << 20}, last{-1, -1};
    for (int y = std::max(int(near.y) - 12, preview.first.y); y <= std::min(int(near.y) + 12, preview.last.y); ++y) {
        for (int x = std::max(int(near.x) - 12, preview.first.x); x <= std::min(int(near.x) + 12, preview.last.x);
             ++x) {
            const HostColour c = window.at(x, y);
            if (std::max({c.red, c.green, c.blue}) > 40) continue;
            first = {std::min(first.x, x), std::min(first.y, y)};
            last = {std::max(last.x, x), std::max(last.y, y)};
        }
    }
    return Vec2{float(first.x + last.x), float(first.y + last.y)} * 0.5f;
}

Position nearest(Vec2 point) { return {int(std::lround(point.x)), int(std::lround(point.y))}; }

TEST(PointHandles, SitOnThePixelsOfTheirPointAndDropWhereTheyAreLetGo) {
    constexpr int PositionParam = 3;
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        const Vec2 point{std::round(0.8f * float(frame.size.width)), std::round(0.8f * float(frame.size.height))};
        Rig rig("Q_Affine", Picture(frame.size, grey(128)));
        rig.instance.options.pixelAspect = frame.aspect;
        rig.set({"Position=" + std::to_string(int(point.x)) + "," + std::to_string(int(point.y))});
        EffectWindow window(rig.instance);

        const Picture shown = window.picture();
        const PreviewArea preview(shown);
        const Vec2 expected = preview.pointAt(point, frame.size);
        const Vec2 drawn = centreDiamondNear(shown, preview, expected);
        EXPECT_NEAR(drawn.x, expected.x, 0.5);
        EXPECT_NEAR(drawn.y, expected.y, 0.5);

        // Taken at its picture and let go 40 and 30 preview pixels up and to the left of it.
        const Position from = nearest(expected);
        EXPECT_EQ(window.drag(from, {from.x - 40, from.y - 30}), std::set<int>{PositionParam});
        const auto [x, y] = std::get<standin::FixedPoint>(rig.instance.value(PositionParam));
        const Vec2 scale = preview.pointAt(Vec2::one, frame.size) - preview.pointAt(Vec2::zero, frame.size);
        EXPECT_NEAR(x / double(fixedOne), point.x - 40 / scale.x, 0.01);
        EXPECT_NEAR(y / double(fixedOne), point.y - 30 / scale.y, 0.01);
    }
}

TEST(Previews, OfASmallFrameKeepItsLastColumnAndRow) {
    constexpr int viewerControl = 25;
    // Enlarged 3.1 and about 2.07 times, by the Part's fitting: 248 wide and 248 x 45 / 80 and 248 x 68 / 120 high.
    const std::pair<Size, Size> fitted[] = {{{80, 45}, {248, 139}}, {{120, 68}, {248, 140}}};
    for (const auto& [frame, preview] : fitted) {
        Rig rig("Q_Soften", Picture(frame, grey(255)), {"Radius=0"});
        EffectWindow window(rig.instance);
        const Picture shown = window.picture();
        const HostRect control = window.frameOf(viewerControl);
        int whites = 0;
        Position first{1 << 20, 1 << 20}, last{-1, -1};
        for (int y = control.top; y < control.bottom; ++y) {
            for (int x = control.left; x < control.right; ++x) {
                if (shown.at(x, y) != grey(255)) continue;
                ++whites;
                first = {std::min(first.x, x), std::min(first.y, y)};
                last = {std::max(last.x, x), std::max(last.y, y)};
            }
        }
        EXPECT_EQ((Size{last.x - first.x + 1, last.y - first.y + 1}), preview) << frame.width;
        EXPECT_EQ(whites, preview.width * preview.height) << frame.width;
    }
}

TEST(CentredHandles, AreCentredOnThePicture) {
    constexpr int radius = 4;
    // A preview of 60 x 200, a fifth of the frame, whose centre lies 30 and 100 pixels from its first pixel.
    Rig rig("Q_Soften", Picture({300, 1000}, grey(128)), {"Radius=100"});
    EffectWindow window(rig.instance);
    const Vec2 centre = PreviewArea(window.picture()).pointAt({150, 500}, {300, 1000});
    const auto value = [&](int index) { return std::get<Fixed>(rig.instance.value(index)) / double(fixedOne); };
    // From the circle's right side 10 further out, and from its top 5 further in.
    const std::pair<Vec2, Vec2> drags[] = {{{20, 0}, {30, 0}}, {{0, -20}, {0, -15}}};
    for (const auto& [from, to] : drags) {
        EXPECT_EQ(window.drag(nearest(centre + from), nearest(centre + to)), std::set<int>{radius});
        EXPECT_NEAR(value(radius), std::hypot(to.x, to.y) / 0.2, 0.01);
        rig.set({"Radius=100"});
        window.showFrame(0);
    }
}

TEST(SizeBoxes, MeasureTheirWidthInTheFramesPixelsAcrossAndTheirHeightDown) {
    enum Param { BoxPosition = 4, XSize, YSize };
    // Pixels twice as wide as they are high: the preview is 250 x 70 for a frame of 960 x 540.
    Rig rig("Q_Steady", Picture({960, 540}, grey(128)), {"Box Position=480,270"});
    rig.instance.options.pixelAspect = {2, 1};
    EffectWindow window(rig.instance);
    const PreviewArea preview(window.picture());
    const Vec2 centre = preview.pointAt({480, 270}, {960, 540});
    const Vec2 scale = preview.pointAt(Vec2::one, {960, 540}) - preview.pointAt(Vec2::zero, {960, 540});

    // The box is 250 x 250 of the frame's pixels, so its right side lies 125 of them right of its centre.
    const Position side = nearest(centre + Vec2{125 * scale.x, 10});
    // Both sizes are written at every step, the unmoved one as it was.
    EXPECT_EQ(window.drag(side, {side.x + 10, side.y}), (std::set<int>{XSize, YSize}));
    const auto value = [&](int index) { return std::get<Fixed>(rig.instance.value(index)) / double(fixedOne); };
    EXPECT_NEAR(value(XSize), 2 * (float(side.x + 10) - centre.x) / scale.x, 0.01);
    EXPECT_EQ(value(YSize), 250);
}

/// The column of the left crop line and the row of the top one, where they cross near `near`.
Position cropCorner(const Picture& window, Position near) {
    const auto isColour = [](HostColour c, int red, int green, int blue) {
        return std::abs(c.red - red) <= 2 && std::abs(c.green - green) <= 2 && std::abs(c.blue - blue) <= 2;
    };
    Position corner = near;
    int most = 0;
    for (int x = near.x - 10; x <= near.x + 10; ++x) {
        int count = 0;
        for (int y = near.y - 30; y <= near.y + 30; ++y) count += isColour(window.at(x, y), 230, 230, 26);
        if (count > most) std::tie(most, corner.x) = std::tuple(count, x);
    }
    most = 0;
    for (int y = near.y - 10; y <= near.y + 10; ++y) {
        int count = 0;
        for (int x = near.x - 30; x <= near.x + 30; ++x) count += isColour(window.at(x, y), 255, 128, 51);
        if (count > most) std::tie(most, corner.y) = std::tuple(count, y);
    }
    return corner;
}

TEST(CropLines, ACornerDragLeavesTheEdgeThatItDidNotMoveAsItWas) {
    enum Param { Left = 49, Top = 52 };
    // A matte of twice the output's size, whose corner at 30 and 60 % lies near (56, 120) on its tab.
    Rig rig("Q_Shafts", Picture({960, 540}, grey(128)), {"Matte Crops/Left=30", "Matte Crops/Top=60"});
    rig.setLayer("Matte", noisePicture({1920, 1080}));
    EffectWindow window(rig.instance);
    window.click({230, 69});
    const auto value = [&](int index) { return std::get<Fixed>(rig.instance.value(index)); };

    const Position corner = cropCorner(window.picture(), {56, 120});
    EXPECT_EQ(window.drag(corner, {corner.x + 5, corner.y + 5}), (std::set<int>{Left, Top})) << "both are held";
    rig.set({"Matte Crops/Left=30", "Matte Crops/Top=60"});
    window.showFrame(0);

    const std::tuple<int, int, int, Fixed> drags[] = {{20, 0, Left, 60 * fixedOne}, {0, 20, Top, 30 * fixedOne}};
    for (const auto& [dx, dy, moved, kept] : drags) {
        const Fixed before = value(moved);
        EXPECT_EQ(window.drag(corner, {corner.x + dx, corner.y + dy}), std::set<int>{moved});
        EXPECT_NE(value(moved), before);
        EXPECT_EQ(value(moved == Left ? Top : Left), kept);
        rig.set({"Matte Crops/Left=30", "Matte Crops/Top=60"});
        window.showFrame(0);
    }
}

}  // namespace
}  // namespace qv::test
