/*
 * Checks how maps turn coordinates into pixels: crop windows, origins, edge modes, shared pixels,
 * bilinear samples and copies. An axis resolves one coordinate, and its answers are compared with
 * a separately written reference. The sampling and copying tests then use small maps whose values
 * reveal which pixel was read. Expected values therefore follow from position, crop and edge mode
 * together.
 */
#include <climits>

#include "imaging/copy.h"
#include "imaging/sampling.h"
#include "tests/support/maps.h"
#include "tests/support/reference_blur.h"

namespace qv::test {
namespace {

constexpr EdgeMode allModes[] = {EdgeMode::Colour, EdgeMode::Repeat, EdgeMode::Reflect, EdgeMode::Wrap};

TEST(Axis, CropsAreOrderedAndKeptInside) {
    // The ends given are both included, while a window's end is one past its last: 8 and 2 are
    // swapped and become 2 to 9. A crop wholly outside keeps the nearest single pixel, so a window
    // is never empty.
    const std::pair<Interval, Interval> cases[] = {
        {{8, 2}, {2, 9}}, {{-5, 20}, {0, 10}}, {{-5, -1}, {0, 1}}, {{12, 15}, {9, 10}}};
    for (const auto& [ends, window] : cases) {
        Map map(10, 1);
        EXPECT_EQ(map.xAxis.setCrop(ends.first, ends.end), window.size());
        EXPECT_EQ(map.xAxis.window(), window);
    }
    Map map;
    // Whole origins round to the nearest: 2.5 gives 3 and -2.7 gives -3.
    map.setOriginF(2.5f, -2.7f);
    EXPECT_EQ(std::pair(map.xAxis.origin, map.yAxis.origin), std::pair(3, -3));
}

TEST(Axis, SpansAndNeighboursAgreeWithTheEdgeModes) {
    for (const EdgeMode mode : allModes) {
        // A window of one pixel is the hardest case for Reflect and Wrap, as every index has to
        // lead back to it.
        for (const int count : {1, 4}) {
            Axis axis;
            axis.init(10, mode);
            axis.setCrop(3, 2 + count);
            axis.origin = 5;
            // The reference counts from the window's start, hence the 3 taken off and added again.
            // A negative answer stands for the edge colour.
            const auto expected = [&](int i) {
                const int index = referenceIndex(i - 3, count, mode);
                return index < 0 ? Axis::outside : index + 3;
            };
            for (int i = -20; i < 25; ++i) {
                SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", window of " << count << ", index " << i);
                EXPECT_EQ(axis.neighbours(i), (Axis::Neighbours{expected(i), expected(i + 1)}));
                // A span takes a placed coordinate, so the origin of 5 is added; `neighbours`
                // takes a plain index.
                const Axis::Span span = axis.span(i + 5);
                // A span may be very long, so only its first 30 steps are followed.
                for (int n = 0; n < std::min(span.count, 30); ++n)
                    EXPECT_EQ(span.index + n * span.step, expected(i + n));
            }
            // Subtracting the origin or the window's start from these could overflow an int.
            for (const int far : {INT_MIN, INT_MAX}) {
                EXPECT_TRUE(mode == EdgeMode::Colour || axis.window().contains(axis.resolve(far)));
                EXPECT_GT(axis.span(far).count, 0);
            }
        }
    }
}

TEST(PixelMap, ViewsShareThePixelsAndOwnersFreeThem) {
    const std::size_t before = standin::HostMemory::get().handleCount();
    IntMap map = mapOf(10, 3, [](int x, int y) { return 10 * y + x; });
    {
        IntMap view = map.view();
        view.place(100, 50);
        // 102 - 100 = 2 and 51 - 50 = 1, so the value is 10 x 1 + 2.
        EXPECT_EQ(*view.pixelAt(102, 51), 12);
        // Columns 4 to 9 are left of the ten, however many are asked for.
        EXPECT_EQ(view.rowSpanClipped(104, 50, 100).count, 6);
        EXPECT_EQ(view.columnSpan(104, 51).step, view.rowBytes());
        EXPECT_EQ(view.rowSpan(104, 49).pixels, nullptr);
        // Gives the view pixels of its own, and must not free those it shared: the map is read
        // again below.
        view.allocate();
    }
    EXPECT_EQ(map.pixelOrEdge(2, 1), 12);
    int other = 0;
    // The map lets go of the pixels it owned, as the handle count at the end shows.
    map.adopt(&other);
    EXPECT_EQ(map.width(), 0);
    EXPECT_EQ(standin::HostMemory::get().handleCount(), before);
}

TEST(Sampling, IsBilinearWithCentresAtOneHalf) {
    FloatMap map = mapOf(10, 4, [](int x, int y) { return float(10 * x + 100 * y); });
    map.setEdgeColour(1000);
    struct Case {
        EdgeMode mode;
        float x, y, expected;
    };
    // At x = 0 the sample lies halfway between the edge colour 1000 and the pixel 0, so 500. Wrap
    // at 10 averages the columns 90 and 0, Reflect at 11 the columns 90 and 80. NaN is read as 0.
    const Case cases[] = {
        {EdgeMode::Colour, 2.5f, 3.5f, 320}, {EdgeMode::Colour, 3, 1.75f, 150},   {EdgeMode::Colour, 0, 0.5f, 500},
        {EdgeMode::Colour, -1, 0.5f, 1000},  {EdgeMode::Repeat, -5, 9, 300},      {EdgeMode::Wrap, 10, 0.5f, 45},
        {EdgeMode::Reflect, 11, 0.5f, 85},   {EdgeMode::Repeat, NAN, 1e30f, 300}, {EdgeMode::Colour, NAN, 0.5f, 500}};
    for (const Case& c : cases) {
        map.setEdgeModes(c.mode, c.mode);
        EXPECT_EQ(map.sampleBox(c.x, c.y, 2, 2), c.expected) << c.x << ", " << c.y;
    }
    map.setOriginF(0.5f, 0.5f);
    // The rectangle's centre is 2, 1. Less the origin's half pixel, it falls on the centre of
    // pixel 1, 0, so sampling keeps the fraction of the origin.
    EXPECT_EQ(map.sampleRect(1, 0, 3, 2), 10);
    // Integers truncate each step's value, not its change: 3.5 and -3.5 give 3 and -3.
    EXPECT_EQ(rowMap<int>({0, 3}).sampleBox(1, 0.5f, 0, 0), 1);
    // Truncating the change of -1.5 would give 5 - 1 = 4.
    EXPECT_EQ(rowMap<int>({5, 2}).sampleBox(1, 0.5f, 0, 0), 3);
    EXPECT_EQ(rowMap<Pixel4i>({{{5, 0, -5, 9}}, {{2, 3, -2, 9}}}).sampleBox(1, 0.5f, 0, 0), (Pixel4i{{3, 1, -3, 9}}));

    Float3Map vectors = rowMap<Vec3>({{1, 2, 3}});
    vectors.setEdgeColour({3, 6, 0});
    // Halfway between the only pixel and the edge colour, in each component.
    EXPECT_EQ(vectors.sampleBox(1, 0.5f, 0, 0), (Vec3{2, 4, 1.5f}));
}

TEST(Copy, ReadsThroughOriginCropAndEdgeModes) {
    // One row for each mode, indexed by the mode's number.
    const std::vector<int> expected[] = {
        {9, 9, 9, 1, 2, 3, 9, 9}, {1, 1, 1, 1, 2, 3, 3, 3}, {3, 2, 1, 1, 2, 3, 3, 2}, {1, 2, 3, 1, 2, 3, 1, 2}};
    for (const EdgeMode mode : allModes) {
        IntMap source = rowMap<int>({0, 1, 2, 3, 4});
        source.setCrop(1, 3, 0, 0);
        source.setEdgeModes(mode, mode);
        source.setEdgeColour(9);
        source.setOrigin(-3, 0);
        IntMap copy(8, 1);
        // The copy covers -5 to 2, which are the source's indexes -2 to 5. Three pixels before the
        // window of 1 to 3 and two after it therefore come from the edge mode.
        copy.place(-5, 0);
        CopyOperation<IntMap>().run(source, copy);
        EXPECT_EQ(valuesOf(copy), expected[int(mode)]);
    }
}

TEST(Copy, ConvertsEachMatteChannel) {
    const Map8 source = rowMap<Pixel8>({Pixel8::fromInts(200, 10, 20, 30)});
    // The first of the four is alpha. Inverting takes each channel from 255, alpha too, while the
    // two alpha cases spread one value over all four channels.
    const std::pair<MatteChannel, Pixel8> cases[] = {
        {MatteChannel::InvertedLuminance, Pixel8::fromInts(55, 245, 235, 225)},
        {MatteChannel::Alpha, Pixel8::filled(200)},
        {MatteChannel::InvertedAlpha, Pixel8::filled(55)}};
    for (const auto& [channel, expected] : cases) {
        Map8 matte(1, 1);
        ChannelConvertOperation(channel).run(source, matte);
        EXPECT_EQ(*matte.pixelAt(0, 0), expected);
    }
}

}  // namespace
}  // namespace qv::test
