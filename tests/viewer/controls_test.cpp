/*
 * Drives the Viewer's controls with pointer events and compares what is drawn, what is hit and
 * what is written to the parameters. Stagings build a scene with starting values, and a table of
 * gestures says what a drag on each must write; one test runs the whole table, while the others
 * set up benches for rounding, scaling, visibility and linked controls. Positions are in pixels
 * from the picture's centre, with y upwards. A bench keeps its parameters between drags, so a
 * later drag starts from what an earlier one wrote.
 */
#include "tests/support/viewer_bench.h"

namespace qv::test {
namespace {

using Written = std::map<int, double>;

// The first of `values` goes to parameter 1, the next to 2, the numbers that the bindings in
// `tell` use. `tell` is a plain function pointer, so its lambda cannot capture anything.
struct Staging {
    void (*tell)(Scene&);
    std::vector<double> values;
};

const Staging circle{[](Scene& s) { s.centred().circle("c", {1, 2}); }, {40, 0}};
// The second value narrows one axis by its percentage: -50 leaves a horizontal radius of 20 out of
// 40, and 50 does the same to the vertical one.
const Staging narrowCircle{circle.tell, {40, -50}};
const Staging lowCircle{circle.tell, {40, 50}};
const Staging arrow{[](Scene& s) { s.centred().arrow("a", {1, 2}); }, {100, 50}};
// The gizmo's turn of -90 and the group's of 90 together bring the arrow back to the horizontal,
// so its ends lie 60 pixels either side of the centre, half its length of 120.
const Staging turnedArrow{[](Scene& s) {
                              s.centred().gizmo("g", {.rotation = 3}).turned("t", 90).arrow("a", {1, 2});
                          },
                          {120, 0, -90}};
const Staging wave{[](Scene& s) { s.centred().wave("w", {1, 2}); }, {20, 100}};
const Staging sizeBox{[](Scene& s) { s.centred().sizeBox("b", {1, 2}); }, {100, 60}};
const Staging sun{[](Scene& s) { s.centred().sun("s", {1, 2}); }, {90, 60}};
const Staging beam{[](Scene& s) { s.centred().beam("b", {.rotation = 1, .elevation = 2}); }, {150, 0}};
// The gizmo's arms are 45 long, and its ring has a radius of 38.4.
const Staging mover{[](Scene& s) { s.centred().gizmo("g", {.x = 1, .y = 2, .rotation = 3}); }, {0, 0, 0}};
// At 100 % the sides lie 45 pixels from the centre, so a side dragged to 9 means 20 %, and one
// dragged to -45 means -100 %.
const Staging scaler{[](Scene& s) { s.centred().gizmo("g", {.scale = 1, .scaleX = 2, .scaleY = 3}); }, {100, 100, 100}};
const Staging mirrored{scaler.tell, {-100, 100, 100}};
const Staging collapsed{scaler.tell, {0, 100, 100}};
// The value is how far the shorter extent falls short of the longer, in percent, and negative when
// the height is the longer: 41 by 20.5 is 50, and 10 by 40 is -75.
const Staging squeezer{[](Scene& s) { s.centred().gizmo("g", {.aspect = 1}); }, {50}};

// `written` lists every parameter that the drag must write, those that keep their value included;
// a parameter missing from it must stay unwritten.
struct Gesture {
    const char* name;
    const Staging& staging;
    Vec2 from, to;
    UiColour colour;  ///< of the handle at `from`
    Written written;
};

// Some values traced: the circle's new radius is the pointer's distance, hypot(-30, 40) = 50. The
// wave has a period of 100, so its curve is at +1 at 25 and at -1 at 75, where a pointer at height
// 30 needs an amplitude of -30; at 50 the curve is 0 and no amplitude fits. The ring's quarter
// turn crosses from 135 to -135 degrees and must count as 90, not as 270. The last circle would
// need a radius of about 42426, beyond the 32768 that 16.16 can hold, and nothing is written.
const Gesture gestures[] = {
    {"circle", circle, {0, 40}, {-30, 40}, colourOlive, {{1, 50}}},
    {"narrow circle", narrowCircle, {20, 0}, {30, 0}, colourOlive, {{1, 60}}},
    {"low circle", lowCircle, {0, -20}, {0, -25}, colourOlive, {{1, 50}}},
    {"arrow's head", arrow, {75, 0}, {125, 9}, colourArrowGreen, {{1, 200}, {2, 25}}},
    {"arrow's centre", arrow, {25, 0}, {5, 0}, colourArrowGreen, {{1, 100}, {2, 30}}},
    {"arrow in two turned frames", turnedArrow, {-60, 0}, {-80, 0}, colourArrowGreen, {{1, 160}, {2, 0}}},
    {"wave's period", wave, {102, 3}, {-50, 0}, colourOlive, {{1, 20}, {2, -50}}},
    {"wave's curve", wave, {25, 20}, {75, 30}, colourOlive, {{1, -30}, {2, 100}}},
    {"box's edge across the centre", sizeBox, {50, 0}, {-20, 5}, colourRed, {{1, 40}, {2, 60}}},
    {"box's corner", sizeBox, {-50, 30}, {-70, 10}, colourRed, {{1, 140}, {2, 20}}},
    {"sun's ring across the seam", sun, {-53, 53}, {-53, -53}, colourSunGold, {{1, 0}, {2, 60}}},
    {"sun's bar", sun, {-60, 0}, {15, 0}, colourSunGold, {{1, 90}, {2, -30}}},
    {"beam's ring", beam, {-26.5f, 53}, {-53, -26.5f}, colourSunGold, {{1, 150}, {2, 90}}},
    {"beam's bar", beam, {-20, 0}, {-45, 7}, colourSunGold, {{1, 180}, {2, 0}}},
    {"gizmo's centre", mover, {5, 2}, {15, -5}, colourMoveRed, {{1, 10}, {2, -7}}},
    {"gizmo's level bar", mover, {-20, 0}, {-10, 7}, colourMoveRed, {{1, 10}}},
    {"gizmo's upright bar", mover, {0, -20}, {10, -13}, colourMoveRed, {{2, 7}}},
    {"gizmo's ring", mover, {-27, 27}, {-27, -27}, colourRotateGreen, {{3, -90}}},
    {"gizmo's corner", scaler, {45, 40}, {90, 18}, colourScaleBlue, {{1, 200}}},
    {"gizmo's right side", scaler, {45, 20}, {9, 50}, colourScaleBlue, {{2, 20}}},
    {"gizmo's top side", scaler, {20, 45}, {20, -45}, colourScaleBlue, {{3, -100}}},
    {"mirrored gizmo's corner", mirrored, {-45, -40}, {45, 20}, colourScaleBlue, {{1, 100}}},
    {"collapsed gizmo's corner", collapsed, {4, 3}, {90, 18}, colourScaleBlue, {{1, 200}}},
    {"gizmo's aspect", squeezer, {41, 20.5f}, {10, 40}, colourScaleBlue, {{1, -75}}},
    {"gizmo's aspect, overdone", squeezer, {41, 20.5f}, {10, -1}, colourScaleBlue, {{1, 100}}},
    // What has no answer keeps its value.
    {"gizmo's aspect onto its centre", squeezer, {41, 20.5f}, {0, 0}, colourScaleBlue, {{1, 50}}},
    {"arrow's head onto its centre", arrow, {75, 0}, {25, 0}, colourArrowGreen, {{1, 0}, {2, 50}}},
    {"wave's curve onto a zero", wave, {25, 20}, {50, 30}, colourOlive, {{1, 20}, {2, 100}}},
    {"circle beyond 16.16", circle, {0, 40}, {30000, 30000}, colourOlive, {}},
};

TEST(Controls, HandlesAreDrawnWhereTheyAreHitAndWriteWhatIsDragged) {
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        ViewerBench bench(gesture.staging.tell, gesture.staging.values);
        EXPECT_TRUE(bench.shows(gesture.colour, gesture.from));
        // White marks a pressed handle, so it must be absent here for the same check after the
        // button goes down to mean anything.
        EXPECT_FALSE(bench.shows(colourWhite, gesture.from));

        const Picture atRest = bench.picture();
        bench.hover(gesture.from);
        // Hovering has to change two places: the picture itself and the strip at its foot that
        // names the handle.
        EXPECT_FALSE(samePicture(bench.picture(), atRest, {.inside = HostRect{0, 16, 250, 200}})) << "no highlight";
        EXPECT_FALSE(samePicture(bench.picture(), atRest, {.inside = HostRect{10, 207, 90, 215}})) << "no name";
        // No handle of any staging lies here, so the picture must return to its state at rest.
        bench.hover({-110, -80});
        EXPECT_TRUE(samePicture(bench.picture(), atRest));

        bench.send(UiEventKind::ButtonDown, gesture.from);
        EXPECT_TRUE(bench.shows(colourWhite, gesture.from));
        Written written = bench.drag(gesture.from, gesture.to);
        // Counted before the loop, because operator[] would add an entry of 0 for a parameter that
        // was not written.
        EXPECT_EQ(written.size(), gesture.written.size());
        for (const auto& [index, value] : gesture.written) EXPECT_NEAR(written[index], value, 1e-3) << index;
    }
}

// Each point lies near a handle or between handles, such as 36 on a circle of radius 40. The
// drag's end is far off, so a handle taken by mistake would show up as a written parameter.
TEST(Controls, OnlyTheHandlesThemselvesAreHit) {
    const Staging flatCircle{circle.tell, {40, 100}};
    // The sides of a box collapsed onto its corner are nowhere, even along the axes where a side of one lies.
    const std::pair<const Staging&, Vec2> misses[] = {{circle, {0, 36}}, {flatCircle, {40, 0}}, {arrow, {50, 0}},
                                                      {wave, {25, 10}},  {sizeBox, {0, 0}},     {sun, {20, 20}},
                                                      {beam, {0, 40}},   {mover, {15, 15}},     {collapsed, {0, 20}}};
    for (const auto& [staging, at] : misses)
        EXPECT_EQ(ViewerBench(staging.tell, staging.values).drag(at, {70, 70}), Written{}) << at.x << ',' << at.y;
}

TEST(Controls, ATurnedGroupCanBeHitWhereItsChildrenNowAre) {
    ViewerBench bench(turnedArrow.tell, {160, 0, 0});
    // From the top of the ring to its right is a quarter turn clockwise, hence 90. That turn lays
    // the arrow along the horizontal, where the next drag finds its end at half of 160; the order
    // of the two drags matters.
    EXPECT_NEAR(bench.drag({0, 38}, {38, 0})[3], 90, 1e-3);
    EXPECT_NEAR(bench.drag({80, 0}, {90, 0})[1], 180, 1e-3);
}

TEST(Controls, APointSitsOnItsPixelAtAnyPixelAspectAndResolution) {
    ViewerBench bench([](Scene& s) { s.floating().gizmo("g", {.position = 1}).circle("c", {.radius = 2}); }, {0, 240});
    // Pixels twice as wide as they are high.
    bench.viewer->setScale({0.5f, 0.25f});
    // A parameter's point counts pixels of the reduced frame, a quarter of the full resolution,
    // while the Viewer's scale applies to full pixels. Both factors enter the position below.
    bench.in.downsampleX = bench.in.downsampleY = {1, 4};
    bench.params[1].point = {50 * fixedOne, 80 * fixedOne};
    bench.redraw();

    // 50 x 4 x 0.5 to the right of the upper left pixel, and 80 x 4 x 0.25 below it.
    const Vec2 point = Vec2{1 + 100, 201 - 80} - ViewerBench::centre;
    EXPECT_TRUE(bench.shows(colourMoveRed, point));
    // One unit is 4 x 0.5 = 2 pixels across and 4 x 0.25 = 1 pixel down, so 20 to the right adds
    // 10, and 10 upwards takes 10 from y, which runs downwards in the parameter.
    bench.drag(point, point + Vec2{20, 10});
    EXPECT_EQ(bench.params[1].point.x, 60 * fixedOne);
    EXPECT_EQ(bench.params[1].point.y, 70 * fixedOne);
    // The circle has followed the point to (20, 10). Its radius is measured at the vertical scale,
    // 240 x 0.25 = 60 pixels, which is where the drag begins; it ends 30 pixels from the centre,
    // and 30 / 0.25 = 120.
    EXPECT_EQ(bench.drag(point + Vec2{80, 10}, point + Vec2{50, 10}), (Written{{2, 120}}));
}

// A value taken to pixels at 250/960 and back may come out a fraction off. The test therefore
// drags along one axis only and compares the other exactly, over twenty different values.
TEST(Controls, WhatADragDoesNotMoveKeepsItsExactValue) {
    ViewerBench bench([](Scene& s) { s.centred().gizmo("g", {.position = 3}).sizeBox("b", {1, 2}); }, {250, 250});
    bench.viewer->setScale(Vec2::one * (250.0f / 960));
    for (int whole = 1; whole <= 20; ++whole) {
        bench.params[1].value() = 250 * fixedOne;
        bench.params[2].value() = (240 + whole) * fixedOne;
        bench.params[3].point = {0, whole * fixedOne};
        bench.redraw();
        EXPECT_EQ(bench.drag({33, 15}, {40, 15})[2], 240 + whole);
        // Asserts that the point was written at all; otherwise the comparison of y would pass on a
        // drag that had missed the bar. The bar lies about a quarter of a pixel lower for each
        // unit of `whole`.
        ASSERT_TRUE(bench.drag({20, float(-whole) / 4}, {30, 0}).contains(3));
        EXPECT_EQ(bench.params[3].point.y, whole * fixedOne);
    }
}

// 153.6 is 10066329.6 in units of 1/65536, so the two ways of calculating end one unit apart, at
// 10066330 and 10066329.
TEST(Controls, ADraggedLengthIsConvertedInFloat) {
    ViewerBench bench(circle.tell, {0, 0});
    bench.viewer->setScale(Vec2::one * (250.0f / 960));
    bench.params[1].value() = 5033165;  // 76.8, so that the circle is 20 pixels wide
    bench.redraw();
    bench.drag({20, 0}, {40, 0});
    // 40 / 0.26041666f is 153.60001f, held exactly by 16.16; in double it would be truncated to 153.59999.
    EXPECT_EQ(bench.params[1].value(), 10066330);
}

// The exact result is about 722487.97 units of 1/65536, truncated to 722487. A start only one
// float step higher would pass 722488, so this drag tells the two calculations apart.
TEST(Controls, ACropLineStartsFromItsPercentageOfTheSideInDouble) {
    ViewerBench bench([](Scene& s) { s.centred().add<CropControl>(CropBinding{1, 2, 3, 4}); }, {9, 100, 0, 100});
    // 9 % of 247 is 22.23, which float holds as 22.2299995 (and not as 22.2300014, from 0.09f x 247). Five pixels
    // on, that is 11.02429 %.
    EXPECT_EQ(bench.drag({22, 50}, {27, 50}), (Written{{1, 722487.0 / fixedOne}}));
}

TEST(Controls, AnObjectIsShownByNameAndOnItsOwnTabOnly) {
    ViewerBench bench(
        [](Scene& s) {
            s.centred().labelledGizmo("xfm1", "Start", {.rotation = 2}).circle("circle2", {.radius = 1});
            s.addSourceTab();
        },
        {60});
    // Drawing and hitting must agree. A drag that ends where it began still writes its parameter,
    // so an empty result means that nothing was hit.
    const auto isThere = [&] {
        bench.redraw();
        const bool drawn = bench.shows(colourOlive, {60, 0});
        EXPECT_EQ(drawn, !bench.drag({60, 0}, {60, 0}).empty());
        return drawn;
    };
    // Hiding the circle by its own name changes nothing here, while hiding the labelled gizmo it
    // is attached to takes it away.
    bench.viewer->setObjectShown("circle2", false);
    EXPECT_TRUE(isThere());
    bench.viewer->setObjectShown("xfm1", false);
    EXPECT_FALSE(isThere());
    bench.viewer->setObjectShown("xfm1", true);
    EXPECT_TRUE(isThere());

    // A tab is chosen only if the button is also released on it; the first drag leaves it and must
    // change nothing.
    const Vec2 secondTab = Vec2{120, 210} - ViewerBench::centre;
    bench.drag(secondTab, Vec2::zero);
    EXPECT_EQ(bench.viewer->currentTab(), outputTab) << "released elsewhere";
    bench.drag(secondTab, secondTab);
    EXPECT_EQ(bench.viewer->currentTab(), inputParam);
    EXPECT_FALSE(isThere());
}

// Both circles are bound to parameter 1. `follower` points into the bench's scene, so it may be
// used only while the bench lives.
TEST(Controls, ALinkedControlFollowsDuringTheDrag) {
    CircleControl* follower = nullptr;
    ViewerBench bench(
        [&](Scene& s) {
            follower = &s.floating().add<CircleControl>("follower", CircleBinding{1});
            s.centred().add<CircleControl>("leader", CircleBinding{1}).link(*follower);
        },
        {40});
    // The button is never released, so the radius read below is the one during the drag and not
    // one set at its end.
    bench.send(UiEventKind::ButtonDown, {40, 0});
    bench.send(UiEventKind::PointerMoved, {55, 0});
    EXPECT_EQ(follower->handle().radius(), 55);
}

}  // namespace
}  // namespace qv::test
