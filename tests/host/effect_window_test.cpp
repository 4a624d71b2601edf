// Q_Soften's custom controls, through `main`.
#include "standin/effect_window.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/address_space.h"
#include "tests/support/maps.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

using standin::EffectWindow;
using standin::HostMemory;
using standin::Position;

// Parameter indexes. Right, Bottom and Top count on from Left: 20, 21 and 22.
enum Param { Banner = 1, Radius = 4, Left = 19, Right, Bottom, Top, ViewerControl = 25 };

constexpr double previewScale = 248 / 500.0;

// Expected on the circle, which for a Radius of 40 runs 40 x 0.496 = 19.84 preview pixels from the
// centre.
constexpr HostColour olive{255, 179, 179, 0};

/// The Viewer is 250 x 156 for it, and its preview 248 x 124: 0.496 of a pixel to the layer's.
Picture halves() {
    return pictureOf({500, 250}, [](int x, int) { return grey(x < 250 ? 0 : 255); });
}

// Opens an effect window on a layer that is black on the left and white on the right, with a
// Radius of 40. The tests give positions relative to the Viewer and read results from the window's
// picture or from the instance's parameter values.
struct Panel : testing::Test {
    /// From the Viewer's upper left corner.
    Position at(int x, int y) const {
        const HostRect frame = window.frameOf(ViewerControl);
        // The Viewer starts one column inside its control's frame, but on the frame's first row.
        return {frame.left + 1 + x, frame.top + y};
    }
    // The preview covers columns 1 to 248 and rows 16 to 139, which puts its centre at 125, 78.
    Position fromCentre(int x) const { return at(125 + x, 78); }
    HostColour pixel(Position p) const { return window.picture().at(p.x, p.y); }
    double number(int index) const { return std::get<Fixed>(rig.instance.value(index)) / double(fixedOne); }

    // The bar is the last 15 of the Viewer's 156 rows, cut out as a picture of its own so that
    // changes elsewhere in the panel do not count.
    Picture bottomBar() const {
        const Picture all = window.picture();
        return pictureOf({250, 15}, [&](int x, int y) { return all.at(at(x, 0).x, at(0, 141 + y).y); });
    }

    // Declared before the rig and the window, so the policy holds from their first handle until
    // after their last one is gone. Unlocked memory moves under it, so a pointer kept past its
    // unlocking shows up as a failure.
    const Scoped<HostMemory::Policy> restless = withHostMemory({.moveUnlocked = true});
    Rig rig{"Q_Soften", halves(), {"Radius=40"}};
    EffectWindow window{rig.instance};
};

TEST_F(Panel, DraggingTheCircleChangesRadiusAndBlursThePreview) {
    EXPECT_TRUE(samePicture(Picture({1, 1}, pixel(fromCentre(20))), Picture({1, 1}, olive), {.levels = 1}));
    // Columns 100 and 150 lie 25 to either side of the layer's edge, about 50 of the layer's
    // pixels: out of reach of a Radius of 40, but not of the 121 that the drag sets.
    EXPECT_EQ(pixel(at(100, 130)), grey(0));
    EXPECT_EQ(pixel(at(150, 130)), grey(255));

    EXPECT_EQ(window.drag(fromCentre(20), fromCentre(60)), std::set<int>{Radius});
    // The distance from the centre is turned back into layer pixels: 60 / 0.496 = 120.97.
    EXPECT_NEAR(number(Radius), 60 / previewScale, 1e-4);
    EXPECT_GT(pixel(at(100, 130)).red, 10);
    EXPECT_LT(pixel(at(150, 130)).red, 245);

    // This would be a Radius of about 18145, so the value has to stop at the limit.
    window.drag(fromCentre(60), fromCentre(9000));
    EXPECT_EQ(number(Radius), 5000) << "the host's limit";
}

TEST_F(Panel, TheSourceTabHasCropLinesThatWriteTheirPercentages) {
    // Each tab answers only to its own handles: here the crop line cannot be dragged yet, and
    // after the click on the second tab the circle no longer can.
    EXPECT_TRUE(window.drag(at(1, 60), at(60, 60)).empty());
    window.click(at(120, 8));
    EXPECT_TRUE(window.drag(fromCentre(20), fromCentre(60)).empty());
    EXPECT_EQ(pixel(at(122, 130)), grey(0)) << "the sharp source";

    // The lines run between the centres of the picture's outermost pixels: from 0 to 499 x 0.496 and from 0 to
    // 249 x 0.496.
    const double across = 499 * previewScale, down = 249 * previewScale;
    // Percentages count from the left and from below. Left moves 19 of 247.504 pixels, which is
    // 7.68; Top moves down 10 of 123.504, which leaves 91.9. The order matters: the last drag
    // picks Right up at column 148, where the second one left it, and pulls it beyond the picture,
    // which must stop at 100.
    const std::tuple<Param, Position, Position, double> drags[] = {
        {Left, at(1, 60), at(20, 0), 19 / across * 100},
        {Right, at(248, 60), at(148, 60), (across - 100) / across * 100},
        {Bottom, at(200, 140), at(200, 99), 41 / down * 100},
        {Top, at(200, 17), at(200, 27), (down - 10) / down * 100},
        {Right, at(148, 60), at(900, 60), 100}};
    for (const auto& [edge, from, to, percent] : drags) {
        EXPECT_EQ(window.drag(from, to), std::set<int>{edge});
        EXPECT_NEAR(number(edge), percent, 1e-3) << edge;
    }
}

TEST_F(Panel, ThePreviewIsDrawnWholeWithItsCropLinesAtAHundredPercent) {
    const HostColour bevelLight = grey(204), cyan = argb(255, 26, 230, 230), orange = argb(255, 255, 128, 51);
    // The preview's last column and top row, and the border beside them.
    const Position lastColumn = at(248, 100), topRow = at(200, 16);
    // Read on the first tab, which has no crop lines, to show that the preview itself reaches
    // these pixels. The lines are later expected on the very same ones.
    EXPECT_EQ(pixel(lastColumn), grey(255));
    EXPECT_EQ(pixel(topRow), grey(255));
    EXPECT_EQ(pixel(at(249, 100)), bevelLight);

    window.click(at(120, 8));
    // At 100 percent the line lies at 247.504 from the preview's first column, still within its
    // last one.
    EXPECT_EQ(pixel(lastColumn), cyan) << "Right";
    EXPECT_EQ(pixel(topRow), orange) << "Top";
}

TEST_F(Panel, TheBottomBarNamesWhatIsUnderThePointer) {
    const Picture blank = bottomBar();
    // Holds every text met so far, beginning with the blank bar, so a new text must differ from
    // all of them and not just from the one before.
    std::vector<Picture> seen{blank};
    const auto expectNewText = [&](Position p) {
        window.hover(p);
        EXPECT_EQ(std::ranges::count(seen, bottomBar()), 0);
        seen.push_back(bottomBar());
    };
    expectNewText(fromCentre(20));
    window.click(at(120, 8));
    expectNewText(at(1, 60));
    expectNewText(at(248, 60));
    // Right and Bottom meet in this corner, and it must have a text different from that of Right
    // alone.
    expectNewText(at(248, 140));
    // No line is near this point, so the bar has to be cleared again.
    window.hover(at(100, 60));
    EXPECT_TRUE(samePicture(bottomBar(), blank));
}

TEST_F(Panel, TheBannerShowsTheTitleAndOpensTheAboutBox) {
    const HostRect banner = window.frameOf(Banner);
    EXPECT_EQ(banner.right - banner.left, 300);
    EXPECT_LT(pixel({banner.left, banner.top}).red, 40);

    // The box is asked for in two ways, by a click on the banner and by the host's command, and
    // both must show the same picture.
    window.click({100, 20});
    rig.plugin.send(Command::About);
    const auto boxes = rig.plugin.takeShownBoxes();
    // Stops the test here if a box is missing, since both are indexed below.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "About...");
    const Picture box = standin::toPicture(boxes[0].picture);
    EXPECT_TRUE(samePicture(standin::toPicture(boxes[1].picture), box));

    // Two lines of credits, the description with its empty line, and the version.
    const Picture splash = standin::loadPicture(standin::pluginFolder() / "Splash.bmp");
    // The upper rows of the 20-row bands that hold text. The band at 220 is left out: it is the
    // description's empty line.
    const std::set<int> written{100, 120, 160, 180, 200, 240, 260, 280, 420};
    // Every band is compared with the bare splash and must differ from it exactly where text is
    // expected, so stray drawing fails the test as well as a missing line.
    for (std::int16_t y = 0; y < 500; y += 20)
        EXPECT_NE(bool(samePicture(box, splash, {.inside = HostRect{0, y, 500, std::int16_t(y + 20)}})),
                  written.contains(y))
            << y;
}

TEST_F(Panel, EventsOutsideAControlAreLeftToTheHost) {
    // Each pass spoils one thing in a click that would otherwise grab the circle: the flag, the
    // area or the parameter. Out flags left at None tell the host that the event was not handled.
    for (int fault = 0; fault < 3; ++fault) {
        EventRecord event = window.eventFor(EventType::Click, ViewerControl, fromCentre(20));
        if (fault == 0) event.inFlags = EventInFlag::DoNotDraw;
        if (fault == 1) event.area = ControlArea::Title;
        if (fault == 2) event.paramIndex = Radius;
        window.send(event);
        EXPECT_EQ(event.outFlags, EventOutFlag::None) << fault;
    }
}

TEST_F(Panel, PreviewsOutliveASaveAndGoToTheWindowUsedLast) {
    const Picture before = window.picture();
    // Replaces the sequence data with its own saved form while the window is open; the preview
    // must still be there for the redraw.
    rig.instance.load(rig.instance.save());
    window.redraw();
    EXPECT_TRUE(samePicture(window.picture(), before));

    EffectWindow second(rig.instance);
    rig.set({"Radius=100"});
    second.showFrame(0);
    // With a Radius of 100 the blur reaches this point, so the second window has the new preview.
    // The first must still show the old one, black here, even when it is redrawn afterwards.
    EXPECT_NE(second.picture().at(at(100, 130).x, at(100, 130).y), grey(0));
    window.redraw();
    EXPECT_EQ(pixel(at(100, 130)), grey(0));
}

TEST(TallFrame, LeavesRoomForTheTabsAndTheCropLines) {
    const HostColour background = grey(EffectWindow::background.red), tabFace = grey(153), selectedTab = grey(230);
    Rig rig("Q_Soften", Picture({300, 1000}, grey(0)));
    EffectWindow window(rig.instance);
    const HostRect frame = window.frameOf(ViewerControl);
    const int row = frame.top + 100;
    // Lists the columns of one row, 100 below the frame's top, whose colour passes the test.
    // Widths and positions are then read off the first and last column.
    const auto columnsWhere = [&](auto matches) {
        std::vector<int> columns;
        const Picture panel = window.picture();
        for (int x = frame.left; x < frame.right; ++x) {
            if (matches(panel.at(x, row))) columns.push_back(x);
        }
        return columns;
    };

    // A preview of 60 x 200, centred in the control.
    const std::vector<int> preview = columnsWhere([](HostColour c) { return c == grey(0); });
    ASSERT_EQ(preview.size(), 60u);
    // As `frame.right` is one past the last column, equal margins make first and last add up to
    // left + right - 1.
    EXPECT_EQ(preview.front() + preview.back(), frame.left + frame.right - 1);

    // Two tabs of 88, 78 apart, inside a border.
    const std::vector<int> viewer = columnsWhere([&](HostColour c) { return c != background; });
    // The preview's 60 columns are narrower than the tabs, so the tabs set the Viewer's width:
    // 168, with the second overlapping the first by 10.
    EXPECT_EQ(viewer.back() - viewer.front() + 1, 1 + 78 + 88 + 1);
    // Sixty columns into the second tab, well clear of the overlap.
    const Position sourceTab{viewer.front() + 1 + 78 + 60, frame.top + 10};
    EXPECT_EQ(window.picture().at(sourceTab.x, sourceTab.y), tabFace);
    EXPECT_TRUE(window.click(sourceTab).empty());
    EXPECT_EQ(window.picture().at(sourceTab.x, sourceTab.y), selectedTab);

    // The lines run from 0 to 299 x 0.2.
    EXPECT_EQ(window.drag({preview.front(), row}, {preview.front() + 10, row}), std::set<int>{Left});
    // Ten of 59.8 pixels, or 16.72 percent.
    EXPECT_NEAR(std::get<Fixed>(rig.instance.value(Left)) / double(fixedOne), 10 / (299 * 0.2) * 100, 1e-3);
}

TEST(Contexts, NoOrderOfOpeningClosingAndSavingLeavesAnythingBehind) {
    standin::Plugin plugin(standin::findPlugin(standin::pluginFolder(), "Q_Soften"));
    // Taken with the plugin already loaded, so what it holds for itself is not counted as left
    // behind.
    const std::size_t handlesOfPlugin = HostMemory::get().handleCount();
    // Sorted, as `next_permutation` goes through all 24 orders only from the first one. The steps
    // open a second window, close the first, load and save.
    std::string steps = "bcls";
    do {
        // Instance and windows live for one pass, so they are gone when the loop's condition
        // counts the handles.
        standin::Instance instance(plugin, standin::Clip::still(noisePicture({80, 4})));
        std::optional<EffectWindow> a(std::in_place, instance), b;
        for (const char step : steps) {
            if (step == 'b') b.emplace(instance);
            if (step == 's') instance.save();
            if (step == 'l') instance.load({1, 0, 0, 0, 0, 0, 0, 0});
            instance.render();
            // Only the first window is closed by an event in the middle of a pass; the second,
            // once opened, lasts until the pass ends.
            if (step != 'c') continue;
            EventRecord closing = a->eventFor(EventType::CloseContext);
            a->send(closing);
            a->abandon();
        }
    } while (HostMemory::get().handleCount() == handlesOfPlugin && std::ranges::next_permutation(steps).found);
    // A leak ends the loop before the next permutation is made, so `steps` still names the order
    // that caused it.
    EXPECT_EQ(HostMemory::get().handleCount(), handlesOfPlugin) << steps;
}

TEST(Contexts, ARefusedHandleFailsTheEventAndLeaksNothing) {
    const std::size_t handlesBefore = HostMemory::get().handleCount();
    {
        Rig rig("Q_Soften", noisePicture({8, 8}));
        // Set only after the rig is built, so the window's requests are the ones refused.
        const auto refusing = withHostMemory({.refuse = [] { return true; }});
        EXPECT_THROW(EffectWindow{rig.instance}, standin::PluginError);
    }
    EXPECT_EQ(HostMemory::get().handleCount(), handlesBefore);
}

// Without the memory for its OpenGL, a Viewer drew nothing, and its event answered as if the host had no OpenGL. In a
// child, which keeps the cap to itself; it answers with the step that went wrong.
TEST(Contexts, AViewerShortOfMemoryFailsItsEventAndDrawsWholeTheNextTime) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any cap leaves";
#endif
    Rig rig("Q_Soften", halves());
    // Drawn before the fork and the cap, as the measure for the child's second attempt.
    const Picture whole = EffectWindow(rig.instance).picture();
    const pid_t pid = fork();
    if (pid == 0) {
        // On one processor, so that the render needs no room for band threads.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(5);
        try {
            // Room to render and lay out the panel; a third of what a context takes.
            const AddressSpaceCap cap(64 << 20);
            const EffectWindow window(rig.instance);
            // Reached only if the window opened without an error. `_exit` leaves the child at
            // once, without running the parent's destructors or test report a second time.
            _exit(2);
        } catch (const standin::PluginError& error) {
            if (error.command != Command::Event || error.code != HostError::OutOfMemory) _exit(3);
        }
        // The cap went out of scope with the `try` block, so this window has its room back.
        _exit(samePicture(EffectWindow(rig.instance).picture(), whole) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: drawn without a word; 3: another answer than error 4 to an event; "
                                         "4: not drawn whole once the room was back; 5: not kept to one processor";
}

}  // namespace
}  // namespace qv::test
