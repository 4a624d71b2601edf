/*
 * Rebuilds the haze and the way a picture is seen through it in the plainest form, and compares
 * renders with that. referenceHaze sums octaves of random impulses, blurs them into a height map
 * and adds its slopes to a field of displacements. seenThrough then samples a picture at the
 * displaced place, by the rule of the chosen filter. Two further tests cover very large times and
 * the wavelength at which octaves stop. The reference follows the effect's order of random draws,
 * since one generator state runs through all octaves.
 */
#include "filters/blur_blend/box_blur.h"
#include "filters/matte_warp/mip_image.h"
#include "imaging/random.h"
#include "imaging/sampling.h"
#include "plugins/stylise/shimmer/haze_field.h"
#include "tests/support/maps.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

using shimmer::HazeSettings;

constexpr Size size{37, 29};
const Picture input = noisePicture(size);

/// An octave, an impulse and a pixel at a time.
VectorMap referenceHaze(const HazeSettings& s) {
    VectorMap field = mapOf(size.width, size.height, [](int, int) { return Vec2::zero; });
    field.setEdgeModes(EdgeMode::Wrap, EdgeMode::Wrap);
    std::uint32_t state = 0;
    // The factor is about 1 / 32767, so a draw spans 0 to end: 16384 with an end of 37 gives about
    // 18.5.
    const auto next = [&](int end = 1) { return float(nextRandom15(state) * end) * 3.0518509e-5f; };
    for (int p = 1; p < 1 << s.layers && s.wavelength / float(p) >= 0.1f; p *= 2) {
        FloatMap heights = mapOf(size.width, size.height, [](int, int) { return 0.0f; });
        heights.copyEdgeModes(field);
        const float wavelength = s.wavelength / float(p) * s.downsample;
        // With 99 waves, the octaves at p = 1 and 2 ask for 99 and 396 impulses. At p = 4 the 1584
        // asked for are cut to 1073 / 2 = 536.
        for (int j = 0; j < std::min(s.waveCount * p * p, size.width * size.height / 2); ++j) {
            // Braces evaluate from left to right, which fixes the order of the draws: x, y, then
            // the pace, then the two parts of the jitter. Plain function arguments would not
            // guarantee it.
            const Vec2 start{next(size.width), next(size.height)};
            const float root = 2 * (next() - 0.5f), pace = (root * root + 1) * s.downsample * s.time / float(p);
            const Vec2 at = Vec2{next() - 0.5f, next() - 0.5f} * (pace * s.franticness) + start +
                            Vec2{float(std::cos(double(s.angle))), float(std::sin(double(s.angle)))} * (pace * s.speed);
            // Signs alternate, so neighbouring impulses cancel in the total.
            const float height = (j % 2 ? 100.0f : -100.0f) * wavelength * wavelength / float(p);
            // An impulse is shared among the four nearest pixels in proportion to closeness: at x
            // = 3.25, column 3 gets 0.75 and column 4 gets 0.25. resolve wraps places outside the
            // field back into it.
            for (const int x : {floorToInt(at.x), floorToInt(at.x) + 1}) {
                for (const int y : {floorToInt(at.y), floorToInt(at.y) + 1})
                    *heights.pixelAddress(heights.xAxis.resolve(x), heights.yAxis.resolve(y)) +=
                        height * (1 - std::abs(at.x - float(x))) * (1 - std::abs(at.y - float(y)));
            }
        }
        // The blur needs the finished height map, so it follows the last impulse of the octave.
        MapBlur<FloatBox>(s.aspect * wavelength).run(heights, heights);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const float here = heights.pixelOrEdge(x, y);
                *field.pixelAt(x, y) += {heights.pixelOrEdge(x + 1, y) - here, heights.pixelOrEdge(x, y + 1) - here};
            }
        }
    }
    return field;
}

Map8 reflectedView(const Picture& picture) {
    Map8 map = viewOf(picture.frame());
    map.setEdgeModes(EdgeMode::Reflect, EdgeMode::Reflect);
    return map;
}

/// Pixel (x, y) of `picture`, displaced by `weight` times the haze.
Pixel4f seenThrough(const VectorMap& haze, const MipImage& picture, const std::string& filtering, int x, int y,
                    float weight) {
    const Vec2 at = Vec2{float(x), float(y)} + haze.pixelOrEdge(x, y) * weight;
    // Conversion to int drops the fraction, so this picks one whole pixel without blending.
    if (filtering == "Low") return Pixel4f::fromPixel8(picture.level(0).pixelOrEdge(int(at.x), int(at.y)));
    if (filtering == "Medium") return picture.level(0).sampleBox(at.x + 0.5f, at.y + 0.5f, 0, 0);
    Bounds box = Bounds::empty;
    for (const int i : {0, 1, 2, 3}) {
        // The four points share one base and differ only in the haze around the pixel, so the box
        // measures how far the haze spreads there. Where the haze is even, it shrinks to a point.
        const Vec2 p = Vec2{float(x) + 0.5f, float(y) + 0.5f} + haze.pixelOrEdge(x + i % 2, y + i / 2) * weight;
        box = {std::min(box.xMin, p.x), std::max(box.xMax, p.x), std::min(box.yMin, p.y), std::max(box.yMax, p.y)};
    }
    return picture.sampleRect(box.xMin, box.yMin, box.xMax, box.yMax);
}

TEST(Shimmer, ShowsTheSourceThroughTheHazeAtEveryFilterLevelAndMatteProcessing) {
    // The third octave has as many impulses as the frame allows, and by this time many have wrapped around.
    const VectorMap haze = referenceHaze({.wavelength = 5,
                                          .aspect = {0.75f, 1},
                                          .layers = 3,
                                          .waveCount = 99,
                                          .speed = 4,
                                          .angle = toRadians(30),
                                          .franticness = 2,
                                          .time = 16,
                                          .downsample = 0.5f});
    // Alpha peaks at 36 * 5 + 28 * 2 = 236, so it fits a byte and the ramp never wraps.
    const Picture mattePicture = pictureOf(size, [](int x, int y) { return argb(x * 5 + y * 2, 0, 0, 0); });
    const Picture strengths = pictureOf(size, [&](int x, int y) { return grey(mattePicture.at(x, y).alpha); });
    const MipImage source(reflectedView(input)), matte(reflectedView(strengths));

    for (const std::string filtering : {"Low", "Medium", "High"}) {
        for (const std::string processing : {"", "Undistorted", "Distorted"}) {
            Rig rig("Q_Shimmer", input,
                    {"Displacement=200", "Wavelength=5", "Aspect=-25", "Layers=3", "Wave Count=1", "Speed=4",
                     "Direction=120", "Franticness=2", "Filtering=" + filtering, "Matte Channel=Alpha"});
            rig.instance.options.downsample = 2;
            if (!processing.empty()) rig.setLayer("Matte", mattePicture).set({"Matte Processing=" + processing});

            const auto expected = [&](int x, int y) {
                // Without a matte the strength is full. Undistorted reads the matte at the pixel
                // itself, while Distorted looks it up through the haze at weight 1, not at the 0.5
                // used for the colour.
                const float level = processing.empty()          ? 255
                                    : processing == "Distorted" ? seenThrough(haze, matte, filtering, x, y, 1).r
                                                                : float(strengths.at(x, y).red);
                const Pixel4f colour = seenThrough(haze, source, filtering, x, y, level / 255 * 0.5f);
                return std::bit_cast<HostColour>(Pixel8::fromPixel4f(colour));
            };
            // levels is 0 for Low, which copies whole pixels, and 1 for the filters that blend.
            EXPECT_TRUE(samePicture(rig.render(16), pictureOf(size, expected), {.levels = filtering != "Low"}))
                << filtering << " " << processing;
        }
    }
}

TEST(Shimmer, ImpulsesDriftingFarStillWrapAroundTheField) {
    // Moving straight along x, with no fraction left so far out, an impulse that has come 2^29 x (its pace) lies 16 x
    // (its pace's mantissa) pixels into a field 24 wide, and so does one that has come four times as far.
    const auto hazeAt = [](float time) {
        VectorMap field = mapOf(24, 7, [](int, int) { return Vec2::zero; });
        // Floats from 2^29 on lie 64 or more apart, so the starting x is rounded away. 64 and 256
        // both leave 16 modulo 24, which is why a time four times as long lands on the same
        // columns.
        shimmer::HazeGenerator({.wavelength = 2, .waveCount = 20, .speed = 1, .time = time}).run(field);
        return valuesOf(field);
    };
    const std::vector<Vec2> near = hazeAt(0x1p29f);
    // Two empty fields would also be equal, so this first makes sure that there is some haze.
    EXPECT_TRUE(std::ranges::any_of(near, [](Vec2 v) { return v.x != 0; }));
    EXPECT_EQ(hazeAt(0x1p31f), near);
}

TEST(Shimmer, OctavesEndAtAWavelengthOfATenth) {
    const auto render = [](const Settings& settings) { return Rig("Q_Shimmer", input, settings).render(); };
    const Picture oneOctave = render({"Wavelength=0.15", "Layers=1"});
    EXPECT_FALSE(samePicture(oneOctave, input));
    // The second octave would have wavelength 0.075, below 0.1, so eight layers give the same as
    // one. At 0.09 even the first is left out and the source appears unchanged.
    EXPECT_TRUE(samePicture(render({"Wavelength=0.15", "Layers=8"}), oneOctave));
    EXPECT_TRUE(samePicture(render({"Wavelength=0.09"}), input));
}

}  // namespace
}  // namespace qv::test
