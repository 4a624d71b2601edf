/*
 * Checks the warp renderer against a model that works out each pixel alone, for every filter mode,
 * with and without a matte and under several lights. A small test field supplies displacement,
 * normals and the span of each row, and the model uses the same formulas directly. Results must
 * match exactly, so anything the renderer shares between neighbouring pixels or rows must not
 * change a value. The lighting formula has its own test with numbers worked out by hand.
 */
#include "filters/matte_warp/warp_renderer.h"

#include <gtest/gtest.h>

#include "imaging/random.h"
#include "imaging/sampling.h"
#include "tests/support/maps.h"

namespace qv::test {
namespace {

constexpr int width = 27, height = 14;

/// Squeezes by 3 and leans to the right, in rows 2 to 11. The span jumps about, so that rows share few corners.
struct TestField final : WarpField {
    static Vec2 moved(Vec2 p, float strength) { return p + Vec2{2 * p.x - 20.3f, 2 * p.y - 9.2f} * strength; }
    static Vec3 normal(Vec2 p) { return {(p.x - 12) / 16, 0, 0.25f}; }
    // This is `rowSpan` rounded outward, and the two have to change together. Row 3 has a span of
    // -0.2 to 10.1, which gives columns -1 to 11.
    static Interval columns(int y) { return y < 2 || y > 11 ? Interval{} : Interval{y * 7 % 20 - 2, y * 7 % 20 + 10}; }

    // Both x limits come before the y limits. The x range is empty here, yet pixels beyond it are
    // warped: the columns come from `rowSpan`.
    Bounds bounds() const override { return {0, 0, 1.5f, 11}; }
    Range rowSpan(int y) const override { return {float(y * 7 % 20) - 1.2f, float(y * 7 % 20) + 9.1f}; }
    void displaceRun(const WarpRun& run) const override {
        for (int i = 0; i < run.count; ++i) {
            // The starting point is copied before the run is overwritten, because the normal
            // belongs to the place before displacement. Without strengths the field acts in full.
            const Vec2 from{run.x[i], run.y[i]}, to = moved(from, run.strength ? run.strength[i] : 1);
            run.x[i] = to.x, run.y[i] = to.y;
            if (run.normals.x) run.normals.x[i] = normal(from).x, run.normals.z[i] = normal(from).z;
        }
    }
};

/// One pixel, with no rows and no cache.
Pixel8 referencePixel(const FilteredSampler& sampler, const Map8& matte, const std::optional<LightingParams>& light,
                      int x, int y) {
    const Map8& source = sampler.source();
    const bool byArea = sampler.mode() == FilterMode::Mip;
    Bounds box = Bounds::empty;
    Vec2 point{};
    bool touched = false;
    for (int corner = 0; corner < (byArea ? 4 : 1); ++corner) {
        // Mip mode takes the box around the pixel's four displaced corners; the other modes take
        // its displaced centre, so their box has no area.
        const int cx = x + corner % 2, cy = y + corner / 2;
        // A corner takes its strength from the matte pixel above and to the left of it, held at 0
        // on the first row and column.
        const Pixel8 weight = matte.pixelOrEdge(std::max(cx - byArea, 0), std::max(cy - byArea, 0));
        const float strength = matte.hasPixels() ? float(weight.colourSum() / 3) * oneOver255 : 1;
        point = Vec2{float(cx), float(cy)} + Vec2::one * (byArea ? 0 : 0.5f);
        const Vec2 p = TestField::moved(point, strength);
        box = {std::min(box.xMin, p.x), std::max(box.xMax, p.x), std::min(box.yMin, p.y), std::max(box.yMax, p.y)};
        touched |= strength > 0;
    }
    // A pixel with no strength at any of its points, or outside the row's columns, is the plain
    // source pixel and gets no light either.
    if (!touched || !TestField::columns(y).contains(x)) return source.pixelOrEdge(x, y);

    Pixel4f colour = Pixel4f::fromPixel8(source.pixelOrEdge(floorToInt(box.xMin), floorToInt(box.yMin)));
    if (sampler.mode() == FilterMode::Bilinear) colour = source.sampleRect(box.xMin, box.yMin, box.xMax, box.yMax);
    if (byArea) colour = sampler.mip().sampleRect(box.xMin, box.yMin, box.xMax, box.yMax);
    // In Mip mode `point` is still the last corner, (x + 1, y + 1), so the normal is taken there
    // and not at the centre.
    const Vec3 term = light ? lightingTerm(*light, TestField::normal(point)) : Vec3::zero;
    return Pixel8::clamped(colour + Pixel4f{0, term.x, term.y, term.z});
}

TEST(WarpRenderer, GivesEachPixelWhatItsOwnCentreOrCornersSay) {
    Map8 source = mapOf(width, height, [](int x, int y) { return Pixel8{noiseHash(x + y * width) * 3}; });
    source.setCrop(1, width, 0, height);
    source.setEdgeModes(EdgeMode::Wrap, EdgeMode::Colour);
    // The matte has stripes of zero strength and is smaller than the output; beyond it the edge
    // colour gives nearly full strength.
    Map8 patchy = mapOf(20, 10, [](int x, int y) { return Pixel8{x % 7 > 3 ? 0 : noiseHash(x * 31 + y)}; });
    patchy.setEdgeColour(Pixel8::fromInts(0, 255, 255, 254));
    const Map8 mattes[] = {Map8(), patchy.view()};
    const std::optional<LightingParams> lights[] = {std::nullopt,
                                                    LightingParams{{0.6f, 0, 0.8f}, {255, 90, 0}, 2, 1.5f},
                                                    LightingParams{Vec3::unitX, {9, 99, 255}, -1, 0}};

    const auto bands = withBands(2);
    const TestField field;
    for (const FilterMode mode : {FilterMode::Nearest, FilterMode::Bilinear, FilterMode::Mip}) {
        const FilteredSampler sampler(source, {mode}, nullptr);
        for (const Map8& matte : mattes) {
            for (const auto& light : lights) {
                Map8 output(width, height);
                WarpRenderer(field, light).run(sampler, matte, output);
                const auto expected = [&](int x, int y) { return referencePixel(sampler, matte, light, x, y); };
                EXPECT_EQ(valuesOf(output), valuesOf(mapOf(width, height, expected)))
                    << "mode " << int(mode) << ", matte " << matte.hasPixels() << ", light " << &light - lights;
            }
        }
    }
}

TEST(Lighting, IsAPowerOfHowSquarelyTheSurfaceFacesTheLight) {
    const LightingParams lighting{.light = {0, 0.6f, 0.8f}, .colour = {200, 100, 0}, .strength = 0.5f, .exponent = 3};
    const Vec3 term = lightingTerm(lighting, Vec3::unitZ);
    // The normal meets the light at 0.8; cubed that is 0.512, and 0.512 * 0.5 * 200 = 51.2.
    EXPECT_NEAR(term.x, 51.2f, 1e-4);
    EXPECT_NEAR(term.y, 25.6f, 1e-4);
    EXPECT_EQ(lightingTerm(lighting, Vec3::unitX), Vec3::zero);
    // Here the product is -0.6, and a surface turned away gets nothing instead of a negative cube.
    EXPECT_EQ(lightingTerm(lighting, {0, -1, 0}), Vec3::zero);
}

}  // namespace
}  // namespace qv::test
