/*
 * Compares whole renders of the effect with a plain model of it. The model, scattered, repeats the
 * random draws band by band and asks a callback for the colour, given a pixel's own place and the
 * place it was scattered to. The tests differ in that callback: one just reads the source, the
 * other blends it by a matte.
 */
#include "imaging/random.h"
#include "plugins/stylise/scatter/scatter_operation.h"
#include "tests/support/reference_blur.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

constexpr Size size{47, 37};
const Picture input = noisePicture(size);
const scatter::OffsetTable table;

HostColour reflected(const Picture& picture, int x, int y) {
    return picture.at(referenceIndex(x, picture.width(), EdgeMode::Reflect),
                      referenceIndex(y, picture.height(), EdgeMode::Reflect));
}

/// The picture of `colourAt(own place, scattered place)`.
Picture scattered(Vec2 radius, int frame, const std::function<HostColour(Point, Point)>& colourAt) {
    Picture result(size);
    for (int band = 0, bands = platform::processorCount(); band < bands; ++band) {
        // Bands seed their own sequence from their index and the frame, so the expected picture
        // depends on the processor count and must share out the rows as the effect does.
        std::uint32_t state = band + frame;
        const Interval rows = Interval{0, size.height}.share(band, bands);
        for (int y = rows.first; y < rows.end; ++y) {
            for (int x = 0; x < size.width; ++x) {
                // One draw is used per pixel in row order; an extra or missing draw would shift
                // the rest of the band.
                const Vec2 offset = table[nextRandom15(state) % 4096];
                // Adding a half before floor rounds halves upwards: 1.5 becomes 2 and -1.5 becomes
                // -1.
                result.at(x, y) = colourAt({x, y}, {x + int(std::floor(offset.x * radius.x + 0.5f)),
                                                    y + int(std::floor(offset.y * radius.y + 0.5f))});
            }
        }
    }
    return result;
}

TEST(Scatter, TheOffsetsAreTheSameEverywhere) {
    EXPECT_NEAR(table[0].x, -0.0186912, 1e-7);
    EXPECT_NEAR(table[0].y, -0.000788969, 1e-8);
    EXPECT_NEAR(table[1].x, 0.344356, 1e-6);
    EXPECT_NEAR(table[1].y, 0.582515, 1e-6);
}

TEST(Scatter, EveryPixelComesFromItsRandomOffset) {
    const struct {
        Settings settings;
        standin::RenderOptions options;
        Vec2 radius;
        int patternOfFrame5;
    } cases[] = {{{"Radius=0"}, {}, {0, 0}, 5},
                 {{"Radius=8", "Aspect=50"}, {}, {8, 4}, 5},
                 {{"Radius=300", "Aspect=-100", "Freeze Diffusion=on"}, {}, {0, 300}, 0},
                 {{"Radius=24"}, {.downsample = 2, .pixelAspect = {2, 1}}, {6, 12}, 5}};
    for (const auto& [settings, options, radius, pattern] : cases) {
        Rig rig("Q_Scatter", input, {"Process Alpha=Yes"});
        rig.set(settings).instance.options = options;
        const auto colourAt = [](Point, Point from) { return reflected(input, from.x, from.y); };
        EXPECT_TRUE(samePicture(rig.render(5), scattered(radius, pattern, colourAt))) << settings[0];
    }
}

TEST(Scatter, TheMatteIsReadWhereTheColourComesFrom) {
    // The matte is 41 x 41 on a 47 x 37 source. Centring it puts its column 0 at column 3 and its
    // row 0 at row -2, hence the from.x - 3 and from.y + 2 below.
    const Picture matte = noisePicture({size.width - 6, size.height + 4}, 2);
    Rig rig("Q_Scatter", input,
            {"Radius=5", "Matte Channel=Inverted Alpha", "Source Crops/Left=25", "Source Crops/X Method=Colour",
             "Source Crops/Edge Colour=#808080"});
    // Cropping 25 % of the width leaves 11 columns in the edge colour. Beyond the top and bottom
    // the picture still reflects.
    const auto cropped = [](Point p) { return p.x < 11 || p.x >= size.width ? grey(128) : reflected(input, p.x, p.y); };
    const auto colourAt = [&](Point own, Point from) {
        const int weight = 255 - reflected(matte, from.x - 3, from.y + 2).alpha;
        const auto fade = [&](auto channel) {
            return cropped(own).*channel + (cropped(from).*channel - cropped(own).*channel) * weight / 255;
        };
        return argb(255, fade(&HostColour::red), fade(&HostColour::green), fade(&HostColour::blue));
    };
    EXPECT_TRUE(samePicture(rig.setLayer("Matte", matte).render(), scattered({5, 5}, 0, colourAt)));
}

}  // namespace
}  // namespace qv::test
