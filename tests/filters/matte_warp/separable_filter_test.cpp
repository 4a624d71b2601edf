/*
 * Checks the two-pass filter against a model that reads each tap singly through the edge modes.
 * The kernels are tested first, then whole maps with a shifted crop, then a region filtered in
 * place. Levels are compared exactly, so the model rounds after each pass as the filter does.
 */
#include "filters/matte_warp/separable_filter.h"

#include "imaging/random.h"
#include "tests/support/maps.h"

namespace qv::test {
namespace {

KernelTaps gaussian(float size) {
    KernelTaps kernel;
    kernel.setGaussian(size, 255);
    return kernel;
}

IntMap noiseLevels(int width, int height) {
    return mapOf(width, height, [](int x, int y) { return int(noiseHash(x + 1000 * y) >> 9 & 0xFF); });
}

/// Every tap read afresh through the edge modes.
int filteredAt(const IntMap& src, const KernelPair& kernels, int x, int y) {
    const auto pass = [](const KernelTaps& kernel, auto sampleAt) {
        // An empty kernel passes the middle sample through, since the loop below then adds
        // nothing.
        double sum = kernel.taps.empty() ? sampleAt(0) : 0;
        for (int offset = -kernel.radius(); const double tap : kernel.taps) sum += tap * sampleAt(offset++);
        return int(sum + 0.5);
    };
    // The horizontal pass is the inner one, and its result is rounded to a whole level before the
    // vertical taps weigh it. Swapping the passes could change levels by one.
    return pass(kernels.y,
                [&](int dy) { return pass(kernels.x, [&](int dx) { return src.pixelOrEdge(x + dx, y + dy); }); });
}

TEST(SeparableFilter, GaussianTapsAreIntegralsOverPixels) {
    const std::vector<float> expected{0.0098f, 0.2086f, 0.5631f, 0.2086f, 0.0098f};
    const KernelTaps kernel = gaussian(2);
    ASSERT_EQ(kernel.taps.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(kernel.taps[k], expected[k], 1e-4);

    // Below 0.4 there are no taps, which means no filtering on that axis. 8193 taps are 4096 on
    // either side of the middle one.
    for (const auto& [size, count] : {std::pair(0.39f, 0u), {0.4f, 3u}, {5000.0f, 8193u}})
        EXPECT_EQ(gaussian(size).taps.size(), count) << size;
}

TEST(SeparableFilter, ReadsThroughOriginCropAndEveryEdgeMode) {
    const auto bands = withBands(1);
    // Symmetric taps would hide a kernel applied back to front; these would not.
    const KernelTaps lopsided{{0.625f, 0.25f, 0.125f}};
    const KernelPair cases[] = {
        {gaussian(2.5f), gaussian(6)}, {{}, gaussian(3)}, {gaussian(3), {}}, {{}, {}}, {lopsided, lopsided}};
    IntMap src = noiseLevels(1040, 8);
    src.setCrop(3, 1030, 2, 6);
    src.setOrigin(5, 13);
    src.setEdgeColour(77);
    for (const EdgeMode mode : {EdgeMode::Colour, EdgeMode::Repeat, EdgeMode::Reflect, EdgeMode::Wrap}) {
        src.setEdgeModes(mode, mode);
        for (const KernelPair& kernels : cases) {
            // The window lies at columns 8 to 1035 and rows 15 to 19, so the output also covers
            // places left of it, right of it and above it.
            IntMap dst(1053, 19);
            SeparableFilterStage(kernels).run(src, dst);
            const IntMap expected = mapOf(1053, 19, [&](int x, int y) { return filteredAt(src, kernels, x, y); });
            EXPECT_EQ(valuesOf(dst), valuesOf(expected)) << "mode " << int(mode) << ", case " << &kernels - cases;
        }
    }
}

TEST(SeparableFilter, FiltersARegionInPlaceAndLeavesTheRest) {
    const KernelPair kernels{{}, gaussian(3)};
    const Rect region{{2, 9}, {4, 15}};
    IntMap map = noiseLevels(11, 20);
    // Worked out before the run, which overwrites the map. Taps near the region's border read rows
    // outside it, and those rows must keep their values.
    const IntMap expected = mapOf(11, 20, [&](int x, int y) {
        return region.x.contains(x) && region.y.contains(y) ? filteredAt(map, kernels, x, y) : *map.pixelAt(x, y);
    });
    SeparableFilterStage stage(kernels);
    stage.setRegion(region);
    stage.run(map, map);
    EXPECT_EQ(valuesOf(map), valuesOf(expected));
}

}  // namespace
}  // namespace qv::test
