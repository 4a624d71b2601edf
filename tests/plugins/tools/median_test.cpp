/*
 * Checks Q_Median against a slow model that takes one pixel at a time. The model reads through a
 * `Plane` or `Surface` function, so the same median serves reflected edges, black surroundings and
 * weighted sums of the channels. The sorting network of the plugin is also called directly,
 * without a render.
 */
#include "plugins/tools/median/hybrid_median.h"
#include "tests/support/reference_blur.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

// Wide enough for whole vectors of bytes and a rest.
constexpr Size size{75, 19};
const Picture input = noisePicture(size);

using Plane = std::function<int(int x, int y)>;
using Surface = std::function<HostColour(int x, int y)>;

// Takes a copy because it sorts. The list must not be empty, and its length must be odd for a true
// middle; here it is 3 or 9.
int medianOf(std::vector<int> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Takes the median of the centre, of an upright cross and of a diagonal one, each cross having 9
// samples that include the centre. A lone 200 among 10s becomes 10, but in a level line of 200s
// the upright cross has 5 of 9, so the line survives.
int hybridMedian(const Plane& plane, int x, int y) {
    std::vector<int> plus{plane(x, y)}, cross = plus;
    for (const int d : {-2, -1, 1, 2}) {
        plus.insert(plus.end(), {plane(x + d, y), plane(x, y + d)});
        cross.insert(cross.end(), {plane(x + d, y + d), plane(x + d, y - d)});
    }
    return medianOf({plane(x, y), medianOf(plus), medianOf(cross)});
}

HostColour reflected(int x, int y) {
    return input.at(referenceIndex(x, size.width, EdgeMode::Reflect),
                    referenceIndex(y, size.height, EdgeMode::Reflect));
}

/// The picture of `level(channel, x, y)`.
Picture byChannel(const auto& level) {
    return pictureOf(size, [&](int x, int y) {
        return argb(level(&HostColour::alpha, x, y), level(&HostColour::red, x, y), level(&HostColour::green, x, y),
                    level(&HostColour::blue, x, y));
    });
}

Picture rgbPass(const Surface& surface) {
    return byChannel([&](auto channel, int x, int y) {
        return hybridMedian([&](int u, int v) { return surface(u, v).*channel; }, x, y);
    });
}

TEST(Median, TheNetworkIsRightForEveryPatternOfTwoValues) {  // and therefore for all values
    for (unsigned bits = 0; bits < 512; ++bits) {
        // Bits 0 to 8 of the counter are the nine inputs, three to a triple. Their median is 1
        // when at least five are set.
        const auto triple = [&](int first) {
            const auto bit = [&](int i) { return median::Byte(bits >> (first + i) & 1); };
            return median::Triple{bit(0), bit(1), bit(2)};
        };
        EXPECT_EQ(median::medianOfNine(triple(0), triple(3), triple(6)), std::popcount(bits) >= 5) << bits;
    }
}

TEST(Median, RgbFiltersEachChannelAndLaterPassesSeeBlackBeyondTheFrame) {
    Picture expected = rgbPass(reflected);
    for (const std::string passes : {"One", "Two", "Three"}) {
        Rig rig("Q_Median", input, {"Mode=RGB", "Effect=100", "Number of Passes=" + passes});
        EXPECT_TRUE(samePicture(rig.render(), expected)) << passes;
        // The lambda reads the previous pass, as `expected` is assigned only once the new picture
        // is complete.
        expected = rgbPass([&](int x, int y) {
            return x >= 0 && y >= 0 && x < size.width && y < size.height ? expected.at(x, y) : HostColour{};
        });
    }
}

TEST(Median, LuminanceKeepsChromaAndAlpha) {
    // Weights are in 4096ths. Those for luma add up to 4095, so white gives 254; each chroma set
    // adds up to 0, so a grey has no chroma. The shift rounds negative sums down, not towards 0.
    const auto weighted = [](int r, int g, int b) -> Plane {
        return [=](int x, int y) {
            const HostColour c = reflected(x, y);
            return (r * c.red + g * c.green + b * c.blue) >> 12;
        };
    };
    const auto expected = [&](int x, int y) {
        const double luma = hybridMedian(weighted(1224, 2403, 468), x, y);
        const double u = weighted(-603, -1184, 1787)(x, y), v = weighted(2518, -2107, -411)(x, y);
        const auto level = [&](float ky, float ku, float kv) {
            return std::clamp(int(ky * luma + ku * u + kv * v), 0, 255);
        };
        return argb(input.at(x, y).alpha, level(1.0001f, 0.00014135384f, 1.1401706f),
                    level(1.0001f, -0.3958304f, -0.5809656f), level(1.0001001f, 2.0292995f, -0.0000229211f));
    };
    EXPECT_TRUE(samePicture(Rig("Q_Median", input, {"Effect=100"}).render(), pictureOf(size, expected)));
}

TEST(Median, EffectMixesInTheSourceAndKeepsAnAlphaThatBothHave) {
    Rig rig("Q_Median", input, {"Mode=RGB", "Number of Passes=Two", "Effect=100"});
    const Picture filtered = rig.render();
    const auto level = [&](auto channel, int x, int y) {
        const int f = filtered.at(x, y).*channel, s = input.at(x, y).*channel;
        // Both shares are truncated, so equal levels of 255 would mix to 63 + 191 = 254. Alpha is
        // spared this where the two agree; colours are not.
        return channel == &HostColour::alpha && f == s ? s : f / 4 + 3 * s / 4;
    };
    EXPECT_TRUE(samePicture(rig.set({"Effect=25"}).render(), byChannel(level)));
    EXPECT_EQ(Rig("Q_Median", Picture(size, grey(100))).render().at(9, 9).alpha, 255);
}

}  // namespace
}  // namespace qv::test
