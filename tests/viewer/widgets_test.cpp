/*
 * Drives widgets with synthetic pointer events and checks which one takes a press and what the
 * drag does to it. Events enter at a root container, which picks a widget by stacking order,
 * tolerance and kind; the widget then changes its own value or geometry, and subjects tell their
 * connected listeners. Children are attached by address, so tests also let some die early to check
 * that the links to them end. The last test draws widgets and looks for their colours at chosen
 * points.
 */
#include "tests/support/viewer_bench.h"

namespace qv::test {
namespace {

using enum UiEventKind;

struct Recorder : Listener {
    // With leaves set, the listener disconnects from inside the subject's own broadcast, so the
    // subject's list changes while it is being walked.
    void notify(const UiEvent& event, Subject* subject) override {
        kinds.push_back(event.kind);
        if (leaves) disconnect(subject);
    }

    std::vector<UiEventKind> kinds;
    bool leaves = false;
};

void drag(Container& root, Vec2 from, Vec2 to) {
    root.deliverEvent(UiEvent(ButtonDown, from));
    root.deliverEvent(UiEvent(PointerMoved, to));
    root.deliverEvent(UiEvent(ButtonUp, to));
}

struct Button : PushButton {
    Button(Vec2 at, Vec2 sides) : PushButton("button", false) {
        setPosition(at);
        setSize(sides);
    }
};

TEST(Events, ALinkIsSingleAndEndsWithEitherSide) {
    Recorder first, last;
    Subject subject;
    first.connect(&subject);
    first.connect(&subject);
    // This temporary dies at the end of the statement, so its link must be gone before the first
    // broadcast.
    Recorder().connect(&subject);
    last.connect(&subject);
    subject.notify(UiEvent(Pressed));

    first.leaves = true;  // which ends that broadcast
    // The first listener records Changing and leaves, so the last one misses that event; Released
    // then reaches the last one alone.
    subject.notify(UiEvent(Changing));
    subject.notify(UiEvent(Released));
    EXPECT_EQ(first.kinds, (std::vector{Pressed, Changing}));
    EXPECT_EQ(last.kinds, (std::vector{Pressed, Released}));
}

TEST(Widgets, AButtonFlipsOnlyWhenReleasedOverItAndTheTopmostIsFirst) {
    Container root;
    // The two overlap from x = 10 to 20, so a press at x = 15 lies on both and goes to the one
    // added later.
    Button below({0, 0}, {20, 20}), above({10, 0}, {20, 20});
    root.addChild(&below);
    root.addChild(&above);
    EXPECT_FALSE(root.addChild(&above));
    Recorder recorder;
    recorder.connect(&above);

    drag(root, {15, 5}, {50, 5});
    EXPECT_FALSE(above.value());
    drag(root, {15, 5}, {30, 5});
    EXPECT_TRUE(above.value());
    // One entry for two drags: the release at x = 50, away from the button, notified nobody.
    EXPECT_EQ(recorder.kinds, std::vector{ValueSet});

    // The reach beyond a side is 3: a press 3.5 left of the button misses it, and one exactly 3
    // left of it counts.
    drag(root, {-3.5f, 5}, {5, 5});
    EXPECT_FALSE(below.value());
    drag(root, {-3, 5}, {5, 5});
    EXPECT_TRUE(below.value());

    above.enabled = false;
    // A disabled widget lets the press through to the one beneath, so the lower button, on since
    // the last drag, flips back to off.
    drag(root, {15, 5}, {15, 5});
    EXPECT_FALSE(below.value());
}

TEST(Widgets, APanelEnclosesItsChildrenAndBlocksWhenOpaque) {
    Container root;
    Button behind({0, 0}, {70, 30}), left({0, 0}, {10, 10});
    BoxPanel panel("panel");
    root.addChild(&behind);
    root.addChild(&panel);
    left.attachTo(&panel);
    {
        // The inner scope destroys this button while its panel and root live on, so the panel has
        // to shrink from 70 x 30 back to the 10 x 10 of its remaining child.
        Button right({50, 10}, {20, 20});
        right.attachTo(&panel);
        EXPECT_EQ(right.owner(), &root);
        EXPECT_EQ(panel.size(), (Vec2{70, 30}));

        // This point lies on neither child, so just the panel's opaque background can keep the
        // press from the button behind.
        drag(root, {30, 15}, {30, 15});
        EXPECT_FALSE(behind.value());
        panel.opaque = false;
        drag(root, {30, 15}, {30, 15});
        EXPECT_TRUE(behind.value());
        drag(root, {60, 15}, {60, 15});
        EXPECT_TRUE(right.value());
    }
    // The widget under the pointer is gone.
    EXPECT_EQ(panel.size(), (Vec2{10, 10}));
    drag(root, {5, 5}, {5, 5});
    EXPECT_TRUE(left.value());
}

TEST(Widgets, AKnobBeneathALineIsTakenFirstAndThenTheNearerKnob) {
    Container root;
    Button knob({45, -5}, {10, 10});
    BoxPanel panel("panel");
    // These two stretch the panel over 40 to 60 across and -10 to 10 down, enough to cover the
    // knob. The ring crosses the knob's middle at (50, 0).
    Button corner({40, -10}, {2, 2}), otherCorner({58, 8}, {2, 2});
    CircleHandle ring("ring", 50);
    root.addChild(&knob);
    root.addChild(&panel);
    root.addChild(&ring);
    corner.attachTo(&panel);
    otherCorner.attachTo(&panel);

    // The opaque panel hides the knob, but not the ring over it.
    drag(root, {50, 0}, {52, 0});
    EXPECT_EQ(ring.radius(), 52);
    EXPECT_FALSE(knob.value());
    panel.visible = false;
    drag(root, {52, 0}, {53, 0});
    EXPECT_TRUE(knob.value());
    EXPECT_EQ(ring.radius(), 52);

    // Two centre diamonds, 6 apart: each takes the points nearer to it than to the other.
    ObjectGroup below("below", GizmoPart::Move), above("above", GizmoPart::Move);
    Container twoGizmos;
    twoGizmos.addChild(&below);
    twoGizmos.addChild(&above);
    below.setTransform({.translation = {6, 0}});
    // The press is 2 from the lower diamond's centre and 4 from the upper one's, so the nearer
    // wins although the other lies on top.
    drag(twoGizmos, {4, 0}, {4, 10});
    EXPECT_EQ(below.transform().translation, (Vec2{6, 10}));
    drag(twoGizmos, {2, 0}, {2, -10});
    EXPECT_EQ(above.transform().translation, (Vec2{0, -10}));
}

TEST(Widgets, AGroupScalesPointsAndTolerances) {
    Container root;
    ObjectGroup group("group", GizmoPart::Move | GizmoPart::UniformScale);
    CircleHandle circle("circle", 50);
    root.addChild(&group);
    circle.attachTo(&group);
    // The circle is now drawn with radius 100 around (10, 0), its left side at x = -90. A press 4
    // away misses, so the tolerance does not grow with the group's scale. Releasing 60 from the
    // centre gives 60 / 2 = 30.
    group.setTransform({.translation = {10, 0}, .uniformScale = 2});

    drag(root, {-86, 0}, {10, 60});
    EXPECT_EQ(circle.radius(), 50);
    drag(root, {-88, 0}, {10, 60});
    EXPECT_EQ(circle.radius(), 30);
}

TEST(Widgets, ABoxNeitherInvertsNorLeavesItsLimits) {
    // The bounds are left, right, bottom, top. A corner moves two sides; a side pulled past its
    // opposite stops there, leaving no width. A press at the centre moves the whole box, and its
    // shift of 100 is cut to 20 at the limit, keeping the size. Pressed 10 right of the centre,
    // the box slides across but not down. The last case stops the bottom at -20.
    const std::tuple<Vec2, Vec2, Bounds> cases[] = {{{0, 100}, {10, 80}, {10, 100, 0, 80}},
                                                    {{0, 30}, {150, 0}, {100, 100, 0, 100}},
                                                    {{50, 50}, {150, 45}, {20, 120, -5, 95}},
                                                    {{60, 50}, {50, 0}, {-10, 90, 0, 100}},
                                                    {{30, 0}, {30, -90}, {0, 100, -20, 100}}};
    for (const auto& [from, to, expected] : cases) {
        Container root;
        // The sides are passed in reverse order; the box sorts them into 0 to 100 both ways.
        BoxHandle box("box", {100, 0, 100, 0});
        box.setLimits({-20, 120, -20, 120});
        root.addChild(&box);
        drag(root, from, to);
        EXPECT_EQ(box.rect(), expected) << from.x << ',' << from.y;
    }
}

TEST(Widgets, CropLinesAreHitAlongTheWholeFrameButNeverByABar) {
    CropBox crop("crop", {20, 80, 30, 70}, {0, 100, 0, 100});
    const std::pair<Vec2, BoxGrab> cases[] = {
        {{50, 2}, BoxGrab::None},      // outside the crop, and no bar at the centre
        {{50, 50}, BoxGrab::None},     //
        {{-2.5f, 70}, BoxGrab::Top},   // beyond the crop rectangle, within the frame's tolerance
        {{102.5f, 70}, BoxGrab::Top},  //
        {{103, 70}, BoxGrab::None},    // the frame's right side is open
        {{20, 103}, BoxGrab::Left},    // and its top is not
        {{80, 29}, BoxGrab::Right | BoxGrab::Bottom},
    };
    for (const auto& [at, grab] : cases) {
        // One crop box serves all cases, so each hit test must replace the grab left by the one
        // before, also when it hits nothing.
        crop.hitTest(at, {3, 3});
        EXPECT_EQ(crop.grab(), grab) << at.x << ',' << at.y;
    }
}

TEST(Widgets, ALineSlidesAsideOrFollowsThePointer) {
    Container root;
    LineHandle line("line", {0, 0}, {40, 0});
    root.addChild(&line);
    // The line lands on the pointer's row, 8, rather than moving by the drag's 7; the 15 along its
    // own direction are dropped.
    drag(root, {20, 1}, {35, 8});
    EXPECT_EQ(line.to(), (Vec2{40, 8}));
    line.dragsPerpendicular = false;
    // Now both parts of the drag count: 15 and 2 are added to the end at (40, 8).
    drag(root, {20, 8}, {35, 10});
    EXPECT_EQ(line.to(), (Vec2{55, 10}));
}

TEST(Widgets, ThoseThatNoSceneWordMakesAreDrawnToo) {
    ViewerBench bench([](Scene&) {}, {});
    BoxHandle box("box", {-100, -40, 10, 70});
    LineHandle line("line", {0, 10}, {60, 70});
    BoxPanel panel("panel");
    Button on({-60, -60}, {20, 20}), off({20, -60}, {20, 20});
    on.setValue(true, PushButton::Notify::No);
    for (Widget* button : {&on, &off}) button->attachTo(&panel);
    for (Widget* widget : std::array<Widget*, 3>{&box, &line, &panel}) widget->attachTo(&bench.viewer->centreGroup());
    bench.redraw();

    // The point (-55, 40) is 15 right of the box's centre, on its bar. The last two lie on the
    // same edge of the pressed and the unpressed button, whose bevels are lit the opposite way
    // round.
    const std::pair<UiColour, Vec2> marks[] = {{colourRed, {-100, 20}},     {colourRed, {-55, 40}},
                                               {colourArrowBlue, {30, 40}}, {colourPanelGrey, {0, -50}},
                                               {colourOlive, {-50, -50}},   {colourBevelLight, {-50, -60}},
                                               {colourBevelDark, {30, -60}}};
    for (const auto& [colour, at] : marks) EXPECT_TRUE(bench.shows(colour, at)) << at.x << ',' << at.y;
}

}  // namespace
}  // namespace qv::test
