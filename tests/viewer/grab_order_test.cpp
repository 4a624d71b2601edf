// Which handle a press takes where handles overlap: the one that shows under the pointer.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "imaging/vector.h"
#include "standin/effect_window.h"
#include "tests/support/rig.h"
#include "viewer/palette.h"

namespace qv::test {
namespace {

using standin::EffectWindow;
using standin::Position;

/// On the built-in clip, in the pixels of the panel's picture, as `qhost panel` takes them. The Viewer's picture is
/// 248 pixels wide for the layer's 960, from column 32, and its centre, where a point at 50 % sits, is at 156,148.
constexpr Position centre{156, 148};

Position fromCentre(int x, int y) { return {centre.x + x, centre.y - y}; }

double number(const Rig& rig, int index) { return std::get<Fixed>(rig.instance.value(index)) / double(fixedOne); }
standin::FixedPoint point(const Rig& rig, int index) {
    return std::get<standin::FixedPoint>(rig.instance.value(index));
}
double pointX(const Rig& rig, int index) { return point(rig, index).x / double(fixedOne); }

/// The names that the bar at the foot of the Viewer shows, as a picture: the 15 rows below the picture's 141.
Picture bottomBar(const EffectWindow& window, int viewerParam) {
    const HostRect frame = window.frameOf(viewerParam);
    const Picture all = window.picture();
    return pictureOf({frame.right - frame.left, 15}, [&](int x, int y) { return all.at(frame.left + x, 218 + y); });
}

/// The bar at the foot when the pointer has come to `at`, in a new window.
Picture labelAt(Rig& rig, int viewerParam, Position at) {
    EffectWindow window(rig.instance);
    window.hover(at);
    return bottomBar(window, viewerParam);
}

TEST(GrabOrder, TheLensCentreTakesThePressAcrossTheLightDial) {
    // The warps with a surface: their dial lies on the picture's centre, and so does the lens at its default.
    struct Warp {
        const char* name;
        int position, direction, elevation, viewer;
    };
    for (const Warp& warp : {Warp{"Q_Fisheye", 3, 11, 12, 41}, Warp{"Q_Ripple", 3, 15, 16, 45}}) {
        SCOPED_TRACE(warp.name);
        Rig dark(warp.name, standin::builtInClip());
        Rig lit(warp.name, standin::builtInClip(), {"Lighting=on"});
        EXPECT_TRUE(samePicture(labelAt(lit, warp.viewer, centre), labelAt(dark, warp.viewer, centre)));
        for (Rig* rig : {&dark, &lit}) {
            EffectWindow window(rig->instance);
            EXPECT_EQ(window.drag(centre, fromCentre(20, 0)), std::set<int>{warp.position});
        }
        EXPECT_EQ(point(lit, warp.position), point(dark, warp.position));
        EXPECT_EQ(number(lit, warp.direction), 45);
        EXPECT_EQ(number(lit, warp.elevation), 45);
    }
}

TEST(GrabOrder, TheWavePeriodMarkerTakesThePressOverTheLensGizmo) {
    enum Param { Position = 3, Amount = 5, Wavelength, Rotation = 9, ViewerControl = 45 };
    // Layer pixels to the Viewer's, as a move of the lens centre shows them.
    Rig lens("Q_Ripple", standin::builtInClip());
    const double layerPerPixel = [&] {
        EffectWindow window(lens.instance);
        window.drag(centre, fromCentre(20, 0));
        return (pointX(lens, Position) - 480) / 20;
    }();

    struct Case {
        const char* where;
        Settings settings;
        standin::Position from, to;
        double along;  ///< the pointer's distance from the lens centre along the wave, where it ends
    };
    // Wavelength 25 puts the marker 6.5 pixels right of the centre, over its diamond and the move bar. Wavelength 150
    // at Rotation -30 puts it on the rotation ring.
    const Case cases[] = {
        {"on the move bar", {}, fromCentre(7, 0), fromCentre(33, 0), 33},
        {"on the ring", {"Rotation=-30", "Wavelength=150"}, fromCentre(34, 20), fromCentre(43, 25), 49.74},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Rig rig("Q_Ripple", standin::builtInClip(), c.settings);
        const double rotation = number(rig, Rotation);
        EffectWindow window(rig.instance);
        EXPECT_EQ(window.drag(c.from, c.to), (std::set<int>{Amount, Wavelength}));
        EXPECT_EQ(number(rig, Rotation), rotation);
        // The marker follows the pointer: the period is its distance along the wave.
        EXPECT_NEAR(number(rig, Wavelength), c.along * layerPerPixel, layerPerPixel);
    }
    Rig rig("Q_Ripple", standin::builtInClip());
    const Picture onMarkerAndGizmo = labelAt(rig, ViewerControl, fromCentre(7, 0));
    EXPECT_TRUE(samePicture(onMarkerAndGizmo, labelAt(rig, ViewerControl, fromCentre(10, 6)))) << "the marker alone";
    EXPECT_FALSE(samePicture(onMarkerAndGizmo, labelAt(rig, ViewerControl, centre))) << "the lens centre";
}

TEST(GrabOrder, TheBeamBarTakesThePressOverTheLightsMoveBar) {
    enum Param { Position = 3, Rotation, Elevation, ViewerControl = 26 };
    Rig rig("Q_Spotlight", standin::builtInClip());
    {
        EffectWindow window(rig.instance);
        EXPECT_EQ(window.drag(fromCentre(30, 0), fromCentre(40, 0)), (std::set<int>{Rotation, Elevation}));
    }
    // The bar's 150 pixels on the screen are 180 degrees, and a move towards its right end lowers its angle.
    EXPECT_NEAR(number(rig, Rotation), 270 - 10 * 180.0 / 150, 1e-3);
    EXPECT_EQ(number(rig, Elevation), 0);
    EXPECT_EQ(pointX(rig, Position), 480);

    Rig fresh("Q_Spotlight", standin::builtInClip());
    const Picture onBothBars = labelAt(fresh, ViewerControl, fromCentre(30, 0));
    EXPECT_TRUE(samePicture(onBothBars, labelAt(fresh, ViewerControl, fromCentre(60, 0)))) << "the beam bar alone";
    EXPECT_FALSE(samePicture(onBothBars, labelAt(fresh, ViewerControl, fromCentre(0, 30)))) << "the move bar alone";
}

TEST(GrabOrder, TheBoxCentreTakesThePressInsideASmallBox) {
    enum Param { BoxPosition = 4, BoxXSize, BoxYSize };
    // A box 5 pixels wide: its sides lie over the centre diamond.
    Rig rig("Q_Steady", standin::builtInClip(), {"Box X Size=20", "Box Y Size=20"});
    EffectWindow window(rig.instance);
    EXPECT_EQ(window.drag(fromCentre(2, 0), fromCentre(12, -10)), std::set<int>{BoxPosition});
    EXPECT_EQ(number(rig, BoxXSize), 20);
    EXPECT_NEAR(pointX(rig, BoxPosition), 480 + 10 * 960 / 248.0, 1e-3);
}

/// The arm of the scale box of Q_Affine's and Q_Wipe's gizmos at a scale of 100 %, at their display scale of 0.6. Their
/// ring's radius is 64 x 0.6 = 38.4, and its diamond sits straight above the centre.
constexpr double boxArm = 75 * 0.6;

/// In the Viewer's pixels from the picture's centre, which lies midway between rows 147 and 148.
Vec2 seenFromCentre(Position at) { return {float(at.x - centre.x), float(centre.y - at.y) - 0.5f}; }

double degreesFromUp(Vec2 point) { return 90 - std::atan2(point.y, point.x) * 180 / 3.14159265358979; }

TEST(GrabOrder, AGizmosKnobDrawnOverAnotherTakesThePressWhereverItShows) {
    enum Param { Position = 3, Rotation, Scale, ViewerControl = 35 };
    // Scale 85.33 at X Scale 1 puts the scale diamond 0.38 pixels right of the ring's, which is drawn over it, and the
    // upright bar over both.
    const Settings under = {"Position=480,270", "Scale=85.33", "X Scale=1"};
    {
        Rig rig("Q_Affine", standin::builtInClip(), under);
        EffectWindow window(rig.instance);
        const standin::Position from = fromCentre(-3, 39), to = fromCentre(20, 35);
        EXPECT_EQ(window.drag(from, to), std::set<int>{Rotation});
        // The ring turns clockwise, as the angle seen from the centre does.
        EXPECT_NEAR(number(rig, Rotation), degreesFromUp(seenFromCentre(to)) - degreesFromUp(seenFromCentre(from)),
                    1e-3);
        EXPECT_NEAR(number(rig, Scale), 85.33, 1e-4);
    }
    {
        // Right of the bar, nearer the centre of the scale diamond than of the ring's, the ring's still shows.
        Rig rig("Q_Affine", standin::builtInClip(), under);
        EffectWindow window(rig.instance);
        EXPECT_EQ(window.drag(fromCentre(4, 39), fromCentre(5, 39)), std::set<int>{Rotation});
        EXPECT_NEAR(number(rig, Scale), 85.33, 1e-4);
    }
    {
        // On the bar, drawn over both diamonds, the gizmo moves.
        Rig rig("Q_Affine", standin::builtInClip(), under);
        EffectWindow window(rig.instance);
        EXPECT_EQ(window.drag(fromCentre(0, 39), fromCentre(10, 39)), std::set<int>{Position});
    }
    {
        // At Scale 0 the scale diamond lies exactly under the centre diamond, which takes the press.
        Rig rig("Q_Affine", standin::builtInClip(), {"Scale=0"});
        EffectWindow window(rig.instance);
        EXPECT_EQ(window.drag(fromCentre(2, 2), fromCentre(12, 2)), std::set<int>{Position});
        EXPECT_NEAR(pointX(rig, Position), 480 + 10 * 960 / 248.0, 1e-3);
        EXPECT_EQ(number(rig, Scale), 0);
    }
    Rig rig("Q_Affine", standin::builtInClip(), under);
    const Picture onRingDiamond = labelAt(rig, ViewerControl, fromCentre(-3, 39));
    EXPECT_TRUE(samePicture(onRingDiamond, labelAt(rig, ViewerControl, fromCentre(27, 28)))) << "the ring";
    EXPECT_FALSE(samePicture(onRingDiamond, labelAt(rig, ViewerControl, fromCentre(0, 39)))) << "the bar";
}

TEST(GrabOrder, AGizmosScaleHandlesAreTakenAtAScaleOfZeroAndADragFromThereGrowsThem) {
    enum AffineParam { AffineScale = 5, AffineXScale, AffineYScale };
    enum WipeParam { WipeScale = 10, WipeXScale, WipeYScale };
    struct Case {
        const char* what;
        const char* plugin;
        Settings settings;
        Position from, to;
        int param;
        double value;  ///< in percent
    };
    // Where no scale is 0 the diamond's scale is the pointer's distance along the axis on which it lies farther out
    // in the box's own units; an axis scaled to 0 says nothing of it. A side's scale is the pointer's distance from
    // the other axis, over the rest of the scales. The picture is 139 rows high, so its centre lies midway between rows
    // 147 and 148, and a pointer at fromCentre(x, y) is at (x, y - 0.5) from it.
    const Settings wipe = {"Autoscale=off"};
    const auto with = [](Settings settings, const Settings& more) {
        settings.insert(settings.end(), more.begin(), more.end());
        return settings;
    };
    const Case cases[] = {
        {"Scale 0: the diamond on the centre", "Q_Wipe", with(wipe, {"Scale=0"}), fromCentre(0, 0), fromCentre(14, 10),
         WipeScale, 100 * 14 / boxArm},
        {"X Scale 0: the diamond on the vertical bar",
         "Q_Affine",
         {"X Scale=0"},
         fromCentre(-3, 23),
         fromCentre(14, 38),
         AffineScale,
         100 * 37.5 / boxArm},
        {"X Scale 0: the diamond beside the ring's", "Q_Wipe", with(wipe, {"X Scale=0"}), fromCentre(0, 50),
         fromCentre(14, 58), WipeScale, 100 * 57.5 / boxArm},
        {"Y Scale 0: the diamond on the horizontal bar",
         "Q_Affine",
         {"Y Scale=0"},
         fromCentre(22, 4),
         fromCentre(36, 10),
         AffineScale,
         100 * 36 / boxArm},
        {"X Scale 0, Y Scale -100: the diamond below the centre", "Q_Wipe", with(wipe, {"X Scale=0", "Y Scale=-100"}),
         fromCentre(0, -44), fromCentre(-6, -52), WipeScale, 100 * -52.5 / -boxArm},
        {"X Scale and Y Scale 0: the diamond on the centre, which nothing grows", "Q_Wipe",
         with(wipe, {"X Scale=0", "Y Scale=0"}), fromCentre(0, 0), fromCentre(14, 10), WipeScale, 100},
        {"X Scale 0: the x side, up the y axis", "Q_Wipe", with(wipe, {"X Scale=0"}), fromCentre(0, 23),
         fromCentre(14, 23), WipeXScale, 100 * 14 / boxArm},
        {"Y Scale 0: the y side, under the horizontal bar, from beside it",
         "Q_Affine",
         {"Y Scale=0"},
         fromCentre(11, 4),
         fromCentre(11, 18),
         AffineYScale,
         100 * 17.5 / (0.5 * boxArm)},
        {"X Scale -100: the x side, left of the centre",
         "Q_Affine",
         {"X Scale=-100"},
         fromCentre(-22, 11),
         fromCentre(-40, 11),
         AffineXScale,
         100 * -40 / (0.5 * boxArm)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + ", " + c.what);
        Rig rig(c.plugin, standin::builtInClip(), c.settings);
        EffectWindow window(rig.instance);
        EXPECT_EQ(window.drag(c.from, c.to), std::set<int>{c.param});
        EXPECT_NEAR(number(rig, c.param), c.value, 1e-3);
    }
}

TEST(GrabOrder, NothingIsTakenThroughAGroupFoldedFlat) {
    // Q_MatteWarp's source transform carries the deformation's gizmo. At Scale 0 it folds the gizmo onto the centre, at
    // X Scale 0 onto the upright line through it. No point of the Viewer can be taken back into that frame, and no
    // drag from there could write a finite value.
    struct Case {
        const char* what;
        Settings settings;
        Position from, to;
    };
    const Case cases[] = {
        {"Scale 0, on the centre", {"Source/Scale=0"}, centre, fromCentre(20, 0)},
        {"X Scale 0, on the folded line", {"Source/X Scale=0"}, fromCentre(0, 28), fromCentre(10, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig("Q_MatteWarp", standin::builtInClip(), c.settings);
        EffectWindow window(rig.instance);
        EXPECT_EQ(window.drag(c.from, c.to), std::set<int>{});
    }
}

/// The parameters that the parts of each of a gizmo's colours edit, and the Viewer's parameter.
struct GizmoParams {
    const char* plugin;
    int viewer;
    std::set<int> red, green, blue;
};

const GizmoParams affine{"Q_Affine", 35, {3}, {4}, {5, 6, 7}};
const GizmoParams matteWarp{"Q_MatteWarp", 52, {16}, {17}, {18, 19, 20}};
const GizmoParams wipe{"Q_Wipe", 26, {}, {5}, {10, 11, 12}};
const GizmoParams sparkle{"Q_Sparkle", 21, {}, {7}, {}};
const GizmoParams shafts{"Q_Shafts", 55, {19}, {24}, {}};
const GizmoParams smear{"Q_Smear", 44, {10}, {5}, {}};
const GizmoParams fisheye{"Q_Fisheye", 41, {3}, {7}, {}};
const GizmoParams spotlight{"Q_Spotlight", 26, {3}, {}, {}};
const GizmoParams steady{"Q_Steady", 19, {4}, {}, {}};
const GizmoParams ripple{"Q_Ripple", 45, {3}, {9}, {}};

/// Whether a pixel has a palette colour, as the rasteriser rounds it to a level of 0 to 255. Nothing is blended.
bool hasColour(HostColour pixel, UiColour colour) {
    const auto near = [](int level, float value) { return std::abs(level - double(value) * 255) <= 1; };
    return near(pixel.red, colour.red) && near(pixel.green, colour.green) && near(pixel.blue, colour.blue);
}

/// A gizmo's settings, each of which puts parts over others: knobs over knobs and lines, the ring over a side, the
/// diamonds beyond the ring.
struct GizmoSetting {
    const GizmoParams* gizmo;
    Settings settings;
    /// A centre dot marks the pivot of a gizmo without move bars; it is no handle.
    std::optional<Position> dot{};
};

const GizmoSetting gizmoSettings[] = {
    {&affine, {}},
    {&affine, {"Scale=0.01"}},
    {&affine, {"Scale=85", "X Scale=0"}},
    {&affine, {"Scale=85.33", "X Scale=1"}},
    {&affine, {"Scale=100"}},
    {&affine, {"Scale=100", "Rotation=-30", "Y Scale=-60"}},
    {&affine, {"Scale=70", "Rotation=150", "X Scale=-120"}},
    {&matteWarp, {"Deformation Controls/Scale=0.01"}},
    {&matteWarp, {}},
    {&wipe, {}, centre},
    {&wipe, {"Autoscale=off"}, centre},
    {&wipe, {"Autoscale=off", "Scale=0"}, centre},
    {&wipe, {"Autoscale=off", "Rotation=40", "X Scale=50"}, centre},
    {&sparkle, {}, centre},
    {&shafts, {}},
    {&shafts, {"Mode=Directional Rays"}, centre},
    {&smear, {}, centre},
    {&smear, {"Mode=Track Blur"}},
    {&fisheye, {}},
    {&spotlight, {}},
    {&steady, {}},
    {&ripple, {}},
    {&ripple, {"Rotation=30"}},
    {&ripple, {"Rotation=-30", "Wavelength=150"}},
};

/// Each setting a test of its own, as each takes some seconds.
class EveryGizmo : public testing::TestWithParam<GizmoSetting> {};

TEST_P(EveryGizmo, TakesEachPixelOfAColourByAPartOfThatColour) {
    // Plain grey, in which no pixel has a gizmo's colour, the size of the built-in clip, whose centre the gizmos start
    // from.
    const Picture still = pictureOf({960, 540}, [](int, int) { return grey(128); });
    int pixels = 0, mistaken = 0;
    const GizmoSetting& c = GetParam();
    SCOPED_TRACE(std::string(c.gizmo->plugin) + " " + testing::PrintToString(c.settings));
    Rig rig(c.gizmo->plugin, still, c.settings);
    EffectWindow window(rig.instance);
    const Picture drawn = window.picture();
    const HostRect frame = window.frameOf(c.gizmo->viewer);
    const std::pair<UiColour, const std::set<int>*> colours[] = {
        {colourMoveRed, &c.gizmo->red}, {colourRotateGreen, &c.gizmo->green}, {colourScaleBlue, &c.gizmo->blue}};
    // A press writes what the part under the pointer edits, and the bar at the Viewer's foot names it.
    const auto dragFrom = [&](Position at) {
        // Of two steps at right angles, one turns the ring.
        for (const Position step : {Position{4, 3}, Position{-3, 4}}) {
            std::map<int, standin::ParamValue> before;
            for (int param = 1; param < c.gizmo->viewer; ++param) before[param] = rig.instance.value(param);
            std::set<int> written = window.drag(at, {at.x + step.x, at.y + step.y});
            if (written.empty()) continue;
            for (const int param : written) rig.instance.set(param, before.at(param));
            window.showFrame(0);
            return written;
        }
        return std::set<int>{};
    };
    struct Part {
        Picture label;
        std::set<int> written;
    };
    std::vector<Part> parts;
    for (int y = frame.top; y < frame.bottom; ++y) {
        for (int x = frame.left; x < frame.right; ++x) {
            const auto colour = std::find_if(std::begin(colours), std::end(colours),
                                             [&](const auto& entry) { return hasColour(drawn.at(x, y), entry.first); });
            if (colour == std::end(colours)) continue;
            if (c.dot && std::hypot(x - c.dot->x, y - c.dot->y) < 6) continue;
            window.hover({x, y});
            const Picture label = bottomBar(window, c.gizmo->viewer);
            auto part = std::ranges::find_if(parts, [&](const Part& p) { return bool(samePicture(p.label, label)); });
            if (part == parts.end()) part = parts.insert(part, {label, dragFrom({x, y})});
            // Where a part's name first shows, a drag tells which part it is; now and then a drag makes sure that
            // the press takes the part that the pointer shows.
            else if (pixels % 16 == 0 && dragFrom({x, y}) != part->written) {
                ++mistaken;
                ADD_FAILURE() << "at " << x << "," << y << " the press took another part than the name says";
            }
            ++pixels;
            const std::set<int>& params = *colour->second;
            if (!part->written.empty() && std::ranges::includes(params, part->written)) continue;
            ++mistaken;
            ADD_FAILURE() << "at " << x << "," << y << " the part named there writes "
                          << testing::PrintToString(part->written);
        }
    }
    EXPECT_GT(pixels, 0) << "no gizmo is drawn";
    EXPECT_EQ(mistaken, 0) << "of " << pixels << " pixels of the gizmo's colours";
}

INSTANTIATE_TEST_SUITE_P(GrabOrder, EveryGizmo, testing::ValuesIn(gizmoSettings), [](const auto& setting) {
    return std::string(setting.param.gizmo->plugin) + "_" + std::to_string(setting.index);
});

}  // namespace
}  // namespace qv::test
