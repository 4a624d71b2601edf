// Which handle a press takes where handles overlap: the one that shows under the pointer.
#include <cmath>

#include "imaging/vector.h"
#include "standin/effect_window.h"
#include "tests/support/rig.h"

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

TEST(GrabOrder, TheNearerOfAGizmosKnobsTakesThePressAndOfTwoAsNearTheOneDrawnOverTheOther) {
    enum Param { Position = 3, Rotation, Scale, ViewerControl = 35 };
    // Scale 85.33 at X Scale 1 puts the scale diamond 0.38 pixels right of the ring's, which is drawn over it.
    const Settings under = {"Position=480,270", "Scale=85.33", "X Scale=1"};
    {
        Rig rig("Q_Affine", standin::builtInClip(), under);
        EffectWindow window(rig.instance);
        const standin::Position from = fromCentre(0, 39), to = fromCentre(20, 35);
        EXPECT_EQ(window.drag(from, to), std::set<int>{Rotation});
        // The ring turns clockwise, as the angle seen from the centre does.
        EXPECT_NEAR(number(rig, Rotation), degreesFromUp(seenFromCentre(to)) - degreesFromUp(seenFromCentre(from)),
                    1e-3);
        EXPECT_NEAR(number(rig, Scale), 85.33, 1e-4);
    }
    {
        // A pixel to the right the scale diamond is the nearer: 0.63 pixels against 1.0. Its x follows the pointer.
        Rig rig("Q_Affine", standin::builtInClip(), under);
        EffectWindow window(rig.instance);
        EXPECT_EQ(window.drag(fromCentre(1, 39), fromCentre(2, 39)), std::set<int>{Scale});
        EXPECT_NEAR(number(rig, Scale), 100 * 2 / (0.01 * boxArm), 1e-3);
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
    const Picture onRingDiamond = labelAt(rig, ViewerControl, fromCentre(0, 39));
    EXPECT_TRUE(samePicture(onRingDiamond, labelAt(rig, ViewerControl, fromCentre(38, 0)))) << "the ring";
    EXPECT_FALSE(samePicture(onRingDiamond, labelAt(rig, ViewerControl, fromCentre(1, 39)))) << "the scale diamond";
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
         fromCentre(0, 23),
         fromCentre(14, 38),
         AffineScale,
         100 * 37.5 / boxArm},
        {"X Scale 0: the diamond beside the ring's", "Q_Wipe", with(wipe, {"X Scale=0"}), fromCentre(0, 45),
         fromCentre(14, 58), WipeScale, 100 * 57.5 / boxArm},
        {"Y Scale 0: the diamond on the horizontal bar",
         "Q_Affine",
         {"Y Scale=0"},
         fromCentre(22, 0),
         fromCentre(36, 10),
         AffineScale,
         100 * 36 / boxArm},
        {"X Scale 0, Y Scale -100: the diamond below the centre", "Q_Wipe", with(wipe, {"X Scale=0", "Y Scale=-100"}),
         fromCentre(0, -44), fromCentre(-6, -52), WipeScale, 100 * -52.5 / -boxArm},
        {"X Scale and Y Scale 0: the diamond on the centre, which nothing grows", "Q_Wipe",
         with(wipe, {"X Scale=0", "Y Scale=0"}), fromCentre(0, 0), fromCentre(14, 10), WipeScale, 100},
        {"X Scale 0: the x side, up the y axis", "Q_Wipe", with(wipe, {"X Scale=0"}), fromCentre(0, 23),
         fromCentre(14, 23), WipeXScale, 100 * 14 / boxArm},
        {"Y Scale 0: the y side, on the horizontal bar",
         "Q_Affine",
         {"Y Scale=0"},
         fromCentre(11, 0),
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

}  // namespace
}  // namespace qv::test
