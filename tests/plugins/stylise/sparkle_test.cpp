#include "plugins/stylise/sparkle/fft_length.h"
#include "plugins/stylise/sparkle/sparkle_operation.h"
#include "standin/effect_window.h"
#include "tests/support/maps.h"
#include "tests/support/reference_blur.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

using namespace sparkle;

/// Reads 0 beyond its reach, and has its centre at (0, 0). The spokes are laid out from `centre`.
Map8 starOf(const std::vector<Vec2>& ends, Point reach, Point centre = {0, 0}) {
    Map8 kernel(2 * reach.x + 1, 2 * reach.y + 1);
    SpokeGenerator(ends, centre).run(kernel);
    kernel.setOrigin(-reach.x, -reach.y);
    return kernel;
}

TEST(Sparkle, ASpokeFadesAlongAGaussianAndSharesItsSamplesByRoots) {
    // Whole steps have 255 e^(-k^2 / 2). The tip's 2.8 goes to its neighbours by the roots of 0.25 and 0.5.
    EXPECT_EQ(valuesOf(starOf({{2.5f, 0}}, {3, 0})),
              (std::vector<Pixel8>{
                  {}, {}, {}, Pixel8::filled(255), Pixel8::filled(154), Pixel8::filled(35), Pixel8::filled(2)}));
    // The second of two steps lies midway between two pixels: 255 e^(-9 / 8) by the root of 0.5.
    const Map8 slanted = starOf({{1, -2}}, {2, 3});
    EXPECT_EQ(slanted.pixelOrEdge(0, -1).red(), 58);
    EXPECT_EQ(slanted.pixelOrEdge(1, -1).red(), 58);
    EXPECT_EQ(starOf({{0, 0}}, {1, 1}).pixelOrEdge(0, 0).red(), 2);
}

TEST(Sparkle, ASpokeIsSampledWhereItLiesInTheWindow) {
    // Far from 0 a sample's place is rounded more coarsely, which tips some levels of a slanted spoke.
    constexpr Point centre{500, 300};
    constexpr Vec2 end{9.029296875f, -3.205078125f};
    constexpr int reach = 10;
    std::vector<std::vector<int>> expected(2 * reach + 1, std::vector<int>(2 * reach + 1));
    const auto splat = [&](Vec2 at, float value, float firstColumn) {
        const float x = std::floor(at.x), y = std::floor(at.y), fx = at.x - x, fy = at.y - y;
        const float columns[] = {(1 - fx) * firstColumn, fx}, rows[] = {1 - fy, fy};
        for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
                int& level = expected[int(y) - centre.y + reach + dy][int(x) - centre.x + reach + dx];
                level = std::min(int(float(level) + std::sqrt(columns[dx] * rows[dy]) * value), 255);
            }
        }
    };
    const Vec2 start{float(centre.x), float(centre.y)}, tip = start + end, step{1, (tip.y - start.y) / 10};
    for (int k = 0; k < 10; ++k) {
        const float deviations = float(3 * k) / 10;
        splat(start + step * float(k), float(std::exp(-0.5 * deviations * deviations)) * 255, 1);
    }
    splat(tip, float(std::exp(-4.5)) * 255, tip.x - (start.x + 9));

    const Map8 star = starOf({end}, {reach, reach}, centre);
    for (int y = -reach; y <= reach; ++y) {
        for (int x = -reach; x <= reach; ++x)
            EXPECT_EQ(star.pixelOrEdge(x, y).red(), expected[y + reach][x + reach]) << x << ", " << y;
    }
}

TEST(Sparkle, DiagonalSpokesAreExactlyDiagonal) {
    for (const Vec2 end : spokeEnds({.rotation = pi / 4, .spokeCount = 4}, 1))
        EXPECT_EQ(std::abs(end.x), std::abs(end.y));
}

TEST(Sparkle, TheThresholdTestsTheMeanColourAndAlphaApart) {
    const auto pixel = Pixel8::fromInts;
    const struct {
        Pixel8 in;
        bool mask;
        Pixel8 out, asEdgeColour;
    } cases[] = {{pixel(229, 250, 250, 187), false, pixel(229, 250, 250, 187), pixel(229, 250, 250, 187)},
                 {pixel(255, 250, 250, 186), false, pixel(255, 0, 0, 0), pixel(255, 0, 0, 0)},
                 {pixel(228, 255, 255, 255), false, pixel(0, 255, 255, 255), pixel(0, 255, 255, 255)},
                 {pixel(240, 255, 250, 200), true, pixel(240, 240, 235, 188), pixel(240, 240, 235, 188)},
                 {pixel(128, 255, 255, 255), true, pixel(0, 128, 128, 128), pixel(0, 0, 0, 0)}};
    for (const auto& [in, mask, out, asEdgeColour] : cases) {
        Map8 source = rowMap<Pixel8>({in}), result(2, 1);
        source.setEdgeColour(in);
        ThresholdOperation({.level = 229, .maskThroughAlpha = mask}).run(source, result);
        EXPECT_EQ(valuesOf(result), (std::vector{out, asEdgeColour}));
    }
}

/// The plain sum over the star, for a picture whose highlights are all that is not black.
Picture withStars(const Picture& input, const StarShape& shape, float pixelAspect, double gain, EdgeMode edges) {
    constexpr int reach = 16;
    const Point starReach = sparkle::starReach(shape, pixelAspect);
    const Point centre{chooseEvenFftLength(input.width() + 2 * starReach.x) / 2,
                       chooseEvenFftLength(input.height() + 2 * starReach.y) / 2};
    const Map8 star = starOf(spokeEnds(shape, pixelAspect), {reach, reach}, centre);
    double weight = 0;
    for (const Pixel8 p : valuesOf(star)) weight += p.red();
    const auto level = [&](auto channel, int x, int y) {
        double sum = 0;
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const int u = referenceIndex(x - dx, input.width(), edges),
                          v = referenceIndex(y - dy, input.height(), edges);
                if (u >= 0 && v >= 0) sum += star.pixelOrEdge(dx, dy).red() * (input.at(u, v).*channel);
            }
        }
        return std::min(input.at(x, y).*channel + int(sum * gain * shape.spokeCount / weight), 255);
    };
    return pictureOf(input.size(), [&](int x, int y) {
        return argb(level(&HostColour::alpha, x, y), level(&HostColour::red, x, y), level(&HostColour::green, x, y),
                    level(&HostColour::blue, x, y));
    });
}

/// Highlights in the corners and in the middle, on nothing.
Picture highlights(Size size) {
    Picture picture(size, argb(0, 0, 0, 0));
    picture.at(0, 0) = picture.at(size.width - 1, size.height - 1) = argb(240, 255, 240, 200);
    picture.at(size.width / 2, size.height / 2) = argb(255, 230, 235, 255);
    return picture;
}

TEST(Sparkle, AddsTheStarToEveryHighlightThroughEachEdgeMode) {
    // 28 + 2 x 10 and 20 + 2 x 10 are lengths of the FFT, so a window without the star's last pixel would wrap.
    const Picture input = highlights({28, 20});
    const StarShape shape{.radius = 10.9f, .rotation = pi / 2, .spokeCount = 3};
    for (const EdgeMode edges : {EdgeMode::Colour, EdgeMode::Repeat, EdgeMode::Reflect, EdgeMode::Wrap}) {
        const std::string item = std::to_string(int(edges) + 1);
        Rig rig("Q_Sparkle", input,
                {"Radius=10.9", "Rotation=90", "Spoke Count=3", "Gain=2000", "X Method=" + item, "Y Method=" + item});
        EXPECT_TRUE(samePicture(rig.render(), withStars(input, shape, 1, 20, edges), {.levels = 1})) << item;
    }
}

TEST(Sparkle, AspectDownsamplingAndPixelAspectShapeTheStar) {
    const Picture input = highlights({33, 9});
    Rig rig("Q_Sparkle", input, {"Radius=14", "Aspect=25", "Gain=100"});
    rig.instance.options = {.downsample = 2, .pixelAspect = {1, 2}};
    const Picture expected = withStars(input, {.radius = 7, .spokeScale = {1, 0.75f}}, 0.5f, 1, EdgeMode::Reflect);
    EXPECT_TRUE(samePicture(rig.render(), expected, {.levels = 1}));
}

TEST(Sparkle, ASmallerInputSparklesWhereItLiesInTheOutput) {
    const Picture small = highlights({11, 7});
    const Picture framed = pictureOf({21, 17}, [&](int x, int y) {
        return x >= 5 && x < 16 && y >= 5 && y < 12 ? small.at(x - 5, y - 5) : HostColour{};
    });
    const Settings clearEdges{"Radius=8", "X Method=Colour", "Y Method=Colour", "Edge Colour Alpha=0"};
    Picture output(framed.size());
    Rig("Q_Sparkle", small, clearEdges).instance.render(0, output);
    EXPECT_TRUE(samePicture(output, Rig("Q_Sparkle", framed, clearEdges).render()));
}

/// A Viewer of 248 x 148 at one pixel to the layer's, over a picture that is black but for one highlight at its centre.
struct SparklePanel : testing::Test {
    static constexpr int viewerControl = 21, radius = 3, rotation = 7;
    static constexpr Size size{248, 148};

    /// In the window, y downwards, from the centre of the preview, where the star's handles are. The preview has a
    /// bar above and below it, and a pixel of bevel on each side.
    standin::Position fromCentre(int x, int y) const {
        const HostRect frame = window.frameOf(viewerControl);
        return {frame.left + 126 + x, frame.top + 90 + y};
    }
    double number(int index) const { return std::get<Fixed>(rig.instance.value(index)) / double(fixedOne); }

    Rig rig{"Q_Sparkle",
            pictureOf(size, [](int x, int y) { return grey(x == 124 && y == 74 ? 255 : 0); }),
            {"Radius=30", "Spoke Count=3", "Gain=1000"}};
    standin::EffectWindow window{rig.instance};
};

TEST_F(SparklePanel, TurningTheRingClockwiseTurnsTheStarsClockwise) {
    const Picture upright = rig.render();
    // From the ring's top to its right side, a quarter turn clockwise as the panel is seen.
    EXPECT_EQ(window.drag(fromCentre(0, -38), fromCentre(38, 0)), std::set<int>{rotation});
    EXPECT_NEAR(number(rotation), -90, 1e-3);

    // Seen from the highlight, what lay below it now lies to its left.
    const Picture turned = pictureOf(size, [&](int x, int y) {
        const int across = x - 124, down = y - 74;
        const int fromX = 124 + down, fromY = 74 - across;
        // The frame is wider than it is tall: what it turns in from beyond its top and bottom is not compared.
        return fromY >= 0 && fromY < size.height ? upright.at(fromX, fromY) : grey(0);
    });
    EXPECT_TRUE(samePicture(rig.render(), turned, {.levels = 2, .inside = HostRect{84, 34, 165, 115}}));
}

TEST_F(SparklePanel, TheEllipseIsSqueezedAlongTheFramesAxesAsTheStarIs) {
    rig.set({"Aspect=60", "Rotation=30"});
    window.showFrame(0);
    // A radius of 30 reaches 30 across and 12 down from the centre, level however the ring is turned.
    const std::tuple<standin::Position, standin::Position, double> drags[] = {
        {fromCentre(30, 0), fromCentre(40, 0), 40},
        {fromCentre(0, -16), fromCentre(0, -12), 30},
        {fromCentre(-30, 0), fromCentre(-20, 0), 20},
        {fromCentre(0, 8), fromCentre(0, 12), 30}};
    for (const auto& [from, to, written] : drags) {
        EXPECT_EQ(window.drag(from, to), std::set<int>{radius});
        EXPECT_NEAR(number(radius), written, 0.5);
    }
}

TEST(Sparkle, AWindowBeyondTheLongestFftIsOutOfMemory) {
    Rig rig("Q_Sparkle", highlights({4, 4}), {"Radius=400", "Aspect=100"});
    rig.instance.options.pixelAspect = {1, 1000};
    EXPECT_THROW(rig.render(), standin::PluginError);
    EXPECT_STREQ(rig.instance.lastReply().out.message, "Q_Sparkle out of memory.");
}

}  // namespace
}  // namespace qv::test
