/*
 * Checks how frames become small preview images: first the fitted size, then the colour of single
 * pixels, then the images of input tabs. The output is captured first in each test, because its
 * fitting sets the scale that a tab captured later shares. The source maps encode their
 * coordinates as colours, so a preview pixel's colour tells which source pixel it shows.
 */
#include "viewer/preview.h"

#include "tests/support/maps.h"

namespace qv::test {
namespace {

using Bgr = PreviewImage::Pixel;

/// Red tells the column and green the row, both in steps of `step`.
Map8 coordinates(int width, int height, int step = 1) {
    return mapOf(width, height, [=](int x, int y) { return Pixel8::fromInts(255, x / step, y / step, 0); });
}

// Rows are stored from the bottom up, hence the flipped index. The tab must hold an image, since
// the result of find is dereferenced.
Bgr pixelAt(Previews& previews, int tab, int x, int y) {
    PreviewImage& image = *previews.find(tab);
    return PreviewImage::Lock(image).row(image.height() - 1 - y)[x];
}

TEST(Previews, TheOutputIsFittedToTheDisplayArea) {
    constexpr Point none{Previews::widest, Previews::tallest};
    // At aspect 2, 720 x 486 has the shape of 1440 x 486, so 250 columns leave 84.4 rows, which
    // become 84.
    const std::tuple<Point, float, Point> cases[] = {
        {{720, 486}, 0.9f, {223, 167}}, {{640, 480}, 1, {248, 186}}, {{300, 1000}, 1, {60, 200}},
        {{720, 486}, 2, {250, 84}},     {{1, 1}, 1, {200, 200}},     {{30000, 1}, 1, none},
        {{1, 30000}, 1, none},          {{64, 48}, 1e6f, none},      {{64, 48}, 1e-6f, none}};
    Previews previews;
    for (const auto& [frame, aspect, expected] : cases) {
        const Map8 map = coordinates(frame.x, frame.y);
        previews.captureOutput(map, aspect, map.extent());
        previews.captureTab(map, 0);
        EXPECT_EQ(previews.size(), expected) << frame.x << 'x' << frame.y;
        EXPECT_EQ(previews.find(outputTab) == nullptr, expected == none);
    }
}

TEST(Previews, ShowTheNearestPixelOverBlackAndGreyWhereNothingWasRendered) {
    Map8 frame = coordinates(496, 200, 2);
    *frame.pixelAddress(20, 20) = Pixel8::fromInts(128, 200, 100, 50);
    Previews previews;
    // At half size, rendered columns 0 to 247 and rows from 10 on fill preview columns up to 123
    // and rows from 5 on.
    previews.captureOutput(frame, 1, {{0, 248}, {10, 200}});

    constexpr Bgr grey{127, 127, 127};
    EXPECT_EQ(pixelAt(previews, outputTab, 123, 5), (Bgr{0, 5, 123}));
    EXPECT_EQ(pixelAt(previews, outputTab, 10, 10), (Bgr{25, 50, 100}));
    EXPECT_EQ(pixelAt(previews, outputTab, 124, 5), grey);
    EXPECT_EQ(pixelAt(previews, outputTab, 123, 4), grey);

    previews.captureOutput(frame, 1, {});
    EXPECT_EQ(pixelAt(previews, outputTab, 123, 5), grey);
}

TEST(Previews, AnInputHasTheOutputsScaleAndIsCutAroundItsCentre) {
    Previews previews;
    previews.captureOutput(coordinates(496, 200), 1, {});
    // Halved like the output, the matte is 496 wide and loses 124 columns on either side, so
    // preview column 0 shows matte column 248, whose red is 248 / 4 = 62.
    Map8 matte = coordinates(992, 100, 4);
    matte.setOrigin(-248, 50);
    previews.captureTab(matte, 7);
    EXPECT_EQ(previews.find(7)->width(), 248);
    EXPECT_EQ(previews.find(7)->height(), 50);
    EXPECT_EQ(pixelAt(previews, 7, 0, 10), (Bgr{0, 5, 62}));

    previews.captureTab({}, 7);
    EXPECT_EQ(previews.find(7), nullptr);
    const auto refusing = withHostMemory({.refuse = [] { return true; }});
    previews.captureTab(matte, 7);
    EXPECT_EQ(previews.find(7), nullptr);
}

}  // namespace
}  // namespace qv::test
