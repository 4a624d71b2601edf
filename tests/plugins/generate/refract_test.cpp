/*
 * Computes the water pattern with plain loops and compares it with what the plugin, the generator
 * and the surface class produce. plainSurface drops random splats into a height map and blurs
 * them; plainLight then bends rays by the slopes of that map and gathers where they land. Both
 * maps wrap at their edges, so what leaves on one side comes in on the other. The random draws
 * must keep their order, since a single extra draw would change the rest of the pattern.
 */
#include "plugins/generate/refract/refract_generator.h"
#include "tests/support/maps.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

using refract::SurfaceSettings;

FloatMap wrappingMap(Size size) {
    FloatMap map = mapOf(size.width, size.height, [](int, int) { return 0.0f; });
    map.setEdgeModes(EdgeMode::Wrap, EdgeMode::Wrap);
    return map;
}

void addAt(FloatMap& map, Vec2 p, float amount) {
    const Vec2 whole{std::floor(p.x), std::floor(p.y)}, f = p - whole;
    for (const int dx : {0, 1}) {
        for (const int dy : {0, 1}) {
            *map.pixelAt(map.xAxis.resolve(int(whole.x) + dx), map.yAxis.resolve(int(whole.y) + dy)) +=
                (dx ? f.x : 1 - f.x) * (dy ? f.y : 1 - f.y) * amount;
        }
    }
}

/// Every splat drawn, one by one.
FloatMap plainSurface(Size size, SurfaceSettings s) {
    // The settings are taken by value because the draws below advance s.seed.
    FloatMap heights = wrappingMap(size);
    const auto blur = [&](float radius) { FloatBoxBlur({radius, radius}).run(heights, heights); };
    const auto centred = [&] { return nextRandomUnit(s.seed) - 0.5f; };
    int m = 1;
    // An octave is drawn only while its splat size, scaled, is at least one pixel. With size 14
    // and scale 0.5 the limit is 7, so m = 1, 2 and 4 run and m = 8 ends the loop even if four
    // octaves are asked for.
    for (; m < 1 << s.octaves && s.scale * s.size >= float(m); m *= 2) {
        const float o = s.size / float(m);
        const float weight = float(std::pow(s.scale, 4)) * o * o * s.amplitude / float(m << s.octaves);
        for (int i = 0; i < 1000 * m * m; ++i) {
            // Each splat takes five draws: x, y, haste, then the two offsets. The braces guarantee
            // evaluation from left to right; in a function call the order of x and y would be
            // open.
            Vec2 p{float(nextRandom15(s.seed) * size.width), float(nextRandom15(s.seed) * size.height)};
            const float haste = float(std::pow(2 * centred(), 2)) + 1;
            addAt(heights, p * (1.0f / 32767) + Vec2{centred(), centred()} * haste * (s.drift * s.scale), weight);
        }
        // The blur covers the whole map, so earlier octaves are smoothed again by each later one.
        blur(o * s.scale);
    }
    // m holds the first octave not drawn, so the last radius depends on how many octaves ran: 14 *
    // 0.5 * 2 / 8 = 1.75 in the example above.
    for (int i = 0; i < 2; ++i) blur(s.size * s.scale * 2 / float(m));
    return heights;
}

/// Every ray of `region` sent in turn, the jitter starting anew in each of `bands`.
FloatMap plainLight(const FloatMap& h, int n, Rect region, int bands) {
    FloatMap light = wrappingMap({h.width(), h.height()});
    const auto slope = [&](int x, int y) {
        return Vec2{h.pixelOrEdge(x + 1, y) - h.pixelOrEdge(x - 1, y),
                    h.pixelOrEdge(x, y + 1) - h.pixelOrEdge(x, y - 1)};
    };
    const auto send = [&](int x, int y, std::uint32_t& state) {
        const Vec2 pixel{float(x), float(y)}, p = pixel + slope(x, y);
        // A single ray puts its whole unit into one cell. Truncation goes towards zero, so -0.5
        // lands in cell 0 and not in the wrapped cell -1.
        if (n == 1) return addAt(light, {std::trunc(p.x), std::trunc(p.y)}, 1);
        const float step = 1 / float(n);
        // n * n rays of step * step each add up to one unit per pixel. The bound of 0.99 rather
        // than 1 prevents an extra round when the summed steps end just below 1.
        for (float v = 0; v < 0.99f; v += step) {
            // The jitter is drawn once for each v and shared by the rays along u.
            const Vec2 start = pixel + Vec2{nextRandomUnit(state), nextRandomUnit(state)} * step;
            const Vec2 left = Vec2::lerp(slope(x, y), slope(x, y + 1), v);
            const Vec2 right = Vec2::lerp(slope(x + 1, y), slope(x + 1, y + 1), v);
            for (float u = 0; u < 0.99f; u += step) addAt(light, start + Vec2::lerp(left, right, u), step * step);
        }
    };
    for (int band = 0; band < bands; ++band) {
        std::uint32_t state = 0;
        for (int y = region.y.share(band, bands).first; y < region.y.share(band, bands).end; ++y) {
            for (int x = region.x.first; x < region.x.end; ++x) send(x, y, state);
        }
    }
    return light;
}

TEST(Refract, ParametersAndTimeShapeThePattern) {
    constexpr Size size{90, 50};
    Rig rig("Q_Refract", noisePicture(size),
            {"Size=14", "Fractals=4", "Focus=60", "Seed=7", "Speed=-1.5", "Samples=1", "Brightness=25",
             "Background Colour=#000000", "Foreground Colour=#FF8000"});
    rig.instance.options.downsample = 2;  // too small for the fourth octave
    // The drift of -9 is the speed of -1.5 times frame 6, and the scale of 0.5 comes from the
    // downsampling by 2.
    const FloatMap light = plainLight(plainSurface(size, {14, 4, 900, -9, 0.5f, 7}), 1, Rect::ofSize(90, 50), 1);
    const auto expected = [&](int x, int y) {
        // A brightness of 25 makes one ray worth a quarter of the foreground, and four or more
        // rays give it in full. Two rays give t = 0.5 and so (127, 64, 0).
        const float t = std::min(*light.pixelAt(x, y) / 4, 1.0f);
        return argb(255, int(255 * t), int(128 * t), 0);
    };
    EXPECT_TRUE(samePicture(rig.render(6), pictureOf(size, expected)));
}

TEST(Refract, NoLightIsLostBetweenBandsHoweverFarItIsThrown) {
    constexpr Size size{150, 61};
    const Rect whole = Rect::ofSize(size.width, size.height);
    const struct {
        float amplitude;
        int samples, bands;
        Rect region;
    } cases[] = {{200, 2, 5, whole}, {9000, 3, 7, whole}, {9000, 1, 64, whole}, {500, 2, 3, {{10, 101}, {20, 55}}}};

    for (const auto& [amplitude, samples, bands, region] : cases) {
        const SurfaceSettings surface{6, 1, amplitude, 0, 1, 3};
        const FloatMap light = plainLight(plainSurface(size, surface), samples, region, bands);

        // The generator must use the same number of bands as plainLight, as the jitter depends on
        // where each band starts.
        const auto scope = withBands(bands);
        refract::RefractGenerator generator({surface, samples, 0.2f});
        generator.setForegroundColour(Pixel8::filled(255));
        generator.setRegion(region);
        Map8 out(size.width, size.height);
        generator.run(out);
        for (int y = region.y.first; y < region.y.end; ++y) {
            for (int x = region.x.first; x < region.x.end; ++x)
                ASSERT_NEAR(out.pixelAt(x, y)->red(), std::min(*light.pixelAt(x, y) * 51, 255.0f), 1.1) << bands;
        }
    }
}

TEST(Refract, AnOctaveThatOutlastsTheRandomSequenceKeepsItsPattern) {
    constexpr Size size{256, 256};
    // A size of 128 at scale 1 just reaches the eighth octave, where m = 128 and 1000 * m * m is
    // 16,384,000.
    const SurfaceSettings settings{128, 8, 1, 0, 1, 1};  // 16 million splats in the last octave
    FloatMap heights = wrappingMap(size);
    refract::WaterSurface(settings).run(heights);
    const std::vector<float> actual = valuesOf(heights), expected = valuesOf(plainSurface(size, settings));
    for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_NEAR(actual[i], expected[i], expected[i] * 2e-5) << i;
}

TEST(Refract, WithoutFocusOrRipplesTheFloorIsEven) {
    constexpr Size size{9, 7};
    const auto even = [&](HostColour colour) { return pictureOf(size, [=](int, int) { return colour; }); };
    Rig rig("Q_Refract", noisePicture(size), {"Focus=0", "Process Alpha=Yes"});
    EXPECT_TRUE(samePicture(rig.render(), even(argb(0, 112, 173, 255))));

    // Half way to the foreground, then straightened.
    rig.instance.options.downsample = 2;
    // A size of 0.5 at half resolution is below one pixel, so no octave is drawn and the surface
    // stays level in spite of the focus. Half of (10, 0, 0, 255) plus half of (30, 100, 200, 0) is
    // (20, 50, 100) at alpha 127.5; divided by that alpha it becomes (40, 100, 200).
    rig.set({"Focus=100", "Size=0.5", "Samples=1", "Brightness=50", "Foreground Colour=#0A0000FF",
             "Background Colour=#1E64C800"});
    EXPECT_TRUE(samePicture(rig.render(), even(argb(127, 40, 100, 200)), {.levels = 1}));
}

}  // namespace
}  // namespace qv::test
