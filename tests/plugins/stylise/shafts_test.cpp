/*
 * Tests light shafts from the ray loop up to the handles in the effect's window. The radial
 * operation is compared with referenceRay, a slow model that recomputes each average from its
 * taps. Later tests render the whole effect: first the matte alone, through its levels, crops and
 * processing, then the rays weighted by it. The last ones drag handles in a simulated window and
 * read back which settings changed, or count outline pixels in its picture. Expected values are
 * mostly worked out by hand from small flat pictures, so they depend on the rounding as well as
 * the formula.
 */
#include "plugins/stylise/shafts/radial_shafts.h"
#include "standin/effect_window.h"
#include "tests/support/maps.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

using shafts::RadialShaftOperation;
using shafts::RadialShaftSettings;

/// One ray at its plainest: every step visited, and every tap added up afresh.
void referenceRay(const Map8& colours, const RadialShaftSettings& s, float pixelAspect, Point target, Map8& dst) {
    const Point c{floorToInt(s.centre.x * float(s.factor) + 0.5f), floorToInt(s.centre.y * float(s.factor) + 0.5f)};
    const int dx = target.x - c.x, dy = target.y - c.y, major = std::max(std::abs(dx), std::abs(dy));
    // This is k * d / major rounded to nearest on the magnitude, with the sign put back, so
    // opposite rays mirror each other. For d = 3, major = 7 and k = 2, (12 + 7) / 14 gives 1. A
    // zero d returns early, which also avoids dividing by a zero major.
    const auto offset = [&](int k, int d) {
        return d ? (d < 0 ? -1 : 1) * ((2 * k * std::abs(d) + major) / (2 * major)) : 0;
    };
    const auto step = [&](int k) { return Point{c.x + offset(k, dx), c.y + offset(k, dy)}; };
    const auto sample = [&](int k) {
        // Taps that fall behind the centre read the centre itself.
        const Point p = step(std::max(k, 0));
        return Pixel4f::fromPixel8(colours.pixelOrEdge(p.x / s.factor, p.y / s.factor));
    };
    const float a = 1 / pixelAspect;
    // share is 1 for a ray along the axis that the pixel aspect affects and 0 for one across it.
    // With pixelAspect 2, a is 0.5, so a horizontal ray is shortened to half and a vertical one
    // keeps its length.
    const float share = std::sqrt(float(std::abs(a < 1 ? dx : dy)) / Vec2{float(dx), float(dy)}.length());
    const float shortening = a == 1 ? 1 : 1 - share + (a < 1 ? share * a : share / a);

    // The walk goes on past the target, because from a centre outside the map a ray aimed at the
    // near border still has the map to cross. The longest need among the cases is 79 steps, from x
    // = -42 to 37 at factor 2.
    for (int k = 0; k <= (major ? 120 : 0); ++k) {
        const auto [x, y] = step(k);
        if (x < 0 || y < 0 || x >= s.factor * dst.width() || y >= s.factor * dst.height()) continue;
        // The window grows with the distance from the centre. At k = 10, length 0.5 and bias 0.5,
        // w is 5, r is 2, f is 0.5 and middle is 8: taps 6 to 10 count fully, 5 and 11 count half,
        // and the sum is divided by 6.
        const float w = float(k) * s.length * shortening, f = w / 2 - std::floor(w / 2);
        const int r = int(w / 2), middle = k - int(w * s.bias);
        Pixel4f sum{};
        for (int t = middle - r; t <= middle + r; ++t) sum = sum + sample(t);
        const Pixel8 mean = Pixel8::clamped(perChannel(sum + (sample(middle - r - 1) + sample(middle + r + 1)) * f, {},
                                                       [&](float v, float) { return v / (float(2 * r + 1) + 2 * f); }));
        Pixel8& old = *dst.pixelAt(x / s.factor, y / s.factor);
        // At factor 2 several fine steps land in one pixel. The first bright value replaces a dark
        // one and later ones are averaged in, so the result depends on the order of the rays. At
        // factor 1 the last ray to reach a pixel wins.
        const bool replaces = s.factor == 1 || old.colourSum() / 3 == 0;
        old = replaces ? mean : perChannel(old, mean, [](int p, int q) { return (p + q) / 2; });
    }
}

TEST(RadialShafts, MatchAPlainModelOnAnyNumberOfBands) {
    const Picture picture = noisePicture({19, 14});
    const Map8 colours = mapOf(19, 14, [&](int x, int y) {
        return x % 7 < 3 ? Pixel8::fromInts(90, 1, 0, 1) : std::bit_cast<Pixel8>(picture.at(x, y));
    });
    const struct {
        Vec2 centre;
        float length, bias, pixelAspect;
    } cases[] = {
        {{9.5f, 7}, 0.5f, 0.5f, 1},    {{4, 3.3f}, 0.8f, 1, 2},  // reaches behind the centre
        {{0, 13}, 0.4f, -0.5f, 1},                               // a centre on the border; reaches beyond the map
        {{-21, 30}, 0.7f, 0.5f, 0.9f}, {{-0.5f, 5}, 3, 2, 1},    // centres outside
    };
    for (const auto& c : cases) {
        for (const int factor : {1, 2}) {
            const RadialShaftSettings settings{factor, c.centre, c.length, c.bias};
            Map8 expected = mapOf(19, 14, [](int, int) { return Pixel8{}; });
            const int right = 19 * factor - 1, bottom = 14 * factor - 1;
            // Starting one pixel left of the corner makes the first move land on it. The targets
            // run right along the bottom, up, left along the top and down again, so the corner (0,
            // bottom) gets both the first ray and the last. That order matters where rays overlap.
            Point target{-1, bottom};
            for (const auto& [move, count] :
                 {std::pair(Point{1, 0}, right + 1), {{0, -1}, bottom}, {{-1, 0}, right}, {{0, 1}, bottom}}) {
                for (int i = 0; i < count; ++i) {
                    target = {target.x + move.x, target.y + move.y};
                    referenceRay(colours, settings, c.pixelAspect, target, expected);
                }
            }

            // The band count must not alter the result, although neighbouring rays share pixels
            // near the centre.
            for (const int bandCount : {1, 5}) {
                const auto bands = withBands(bandCount);
                Map8 actual(19, 14);
                RadialShaftOperation rays(settings);
                rays.setPixelAspect(c.pixelAspect);
                rays.run(colours, actual);
                EXPECT_TRUE(valuesOf(actual) == valuesOf(expected))
                    << "centre x " << c.centre.x << ", factor " << factor << ", bands " << bandCount;
            }
        }
    }
}

Picture plain(Size size, HostColour colour) {
    return pictureOf(size, [=](int, int) { return colour; });
}

TEST(Shafts, MatteChannelsGoThroughTheClipLevels) {
    // The default levels are 12 and 242.
    const std::pair<std::string, int> cases[] = {{"Luminance", 53},
                                                 {"Inverted Luminance", 202},
                                                 {"Alpha", 208},
                                                 {"Inverted Alpha", 47},
                                                 {"Luminance Minus Alpha", 53 * 96 / 255}};
    for (const auto& [channel, level] : cases) {
        Rig rig("Q_Shafts", plain({3, 2}, argb(200, 30, 60, 90)), {"Show Matte=on", "Matte Channel=" + channel});
        EXPECT_TRUE(samePicture(rig.render(), plain({3, 2}, grey(level)))) << channel;
    }
}

TEST(Shafts, MatteOfAnotherSizeIsCentredAndDimmedOnce) {
    Rig rig("Q_Shafts", noisePicture({9, 5}),
            {"Show Matte=on", "Matte Channel=Luminance Minus Alpha", "Clip Min=0", "Clip Max=100", "Matte Hardness=0",
             "Matte Crops/X Method=Wrap", "Matte Crops/Y Method=Colour", "Matte Crops/Edge Colour=#FFFFFF"});
    rig.setLayer("Matte", pictureOf({3, 1}, [](int x, int) { return grey(x == 0 ? 102 : 255); }));
    // Centring puts the 3 x 1 matte in row 2 at columns 3 to 5, and wrapping repeats it from
    // there, so x % 3 is the matte's own column. 102 * 153 / 255 is 61; dimming it a second time
    // would give less.
    const auto expected = [](int x, int y) { return y != 2 ? argb(0, 0, 0, 0) : grey(x % 3 ? 255 : 102 * 153 / 255); };
    for (const std::string processing : {"None", "Grow"})
        EXPECT_TRUE(samePicture(rig.set({"Matte Processing=" + processing}).render(), pictureOf({9, 5}, expected)));
}

TEST(Shafts, MatteProcessingFollowsThePopupAndTheDownsampling) {
    const Picture edge = pictureOf({24, 1}, [](int x, int) { return grey(x < 12 ? 0 : 255); });
    const std::pair<std::string, std::string> cases[] = {
        {"Shrink", "...#"}, {"Grow", ".###"}, {"Halo", ".##."}, {"Halo Inner", "..#."}, {"Halo Outer", ".#.."}};
    for (const auto& [processing, expected] : cases) {
        Rig rig("Q_Shafts", edge,
                {"Show Matte=on", "Matte Size=16", "Matte Hardness=100", "Matte Processing=" + processing});
        // Downsampling by 4 turns the matte size of 16 into 4 pixels.
        rig.instance.options.downsample = 4;
        const Picture matte = rig.render();
        std::string seen;
        // Pixels 11 and 12 lie on either side of the edge and must react to the processing. Pixels
        // 5 and 18 are far enough away that a size of 4 must leave them alone, while an unscaled
        // 16 could reach them.
        for (const int x : {5, 11, 12, 18}) seen += matte.at(x, 0).red ? '#' : '.';
        EXPECT_EQ(seen, expected) << processing;
    }
}

TEST(Shafts, RaysAreWeightedByTheMatteThenAddedOrUnpremultiplied) {
    // Weighting by 128 / 255 turns 100, 10, 200 into 50, 5, 100. Added to the source that is 150,
    // 15 and 300, which is held at 255. With no method, the colour is divided by the matte
    // instead: 100 * 128 / 128 returns to about 100, and truncation makes it 99.
    const std::pair<Settings, HostColour> cases[] = {
        {{}, argb(255, 150, 15, 255)},
        {{"Method=None"}, argb(128, 99, 9, 199)},
        {{"Method=None", "Use Colour=on", "Rays/Colour=#80FF00"}, argb(128, 127, 255, 0)}};
    for (const auto& [settings, expected] : cases) {
        Rig rig("Q_Shafts", plain({6, 5}, argb(255, 100, 10, 200)),
                {"Clip Min=0", "Clip Max=100", "Radial Rays/Length=0"});
        rig.set(settings).setLayer("Matte", plain({6, 5}, grey(128)));
        EXPECT_TRUE(samePicture(rig.render(), plain({6, 5}, expected)));
    }
}

TEST(Shafts, LightLeavesAPointInTheDirectionOfItsRay) {
    const Picture point = pictureOf({21, 21}, [](int x, int y) { return grey(x == 8 && y == 12 ? 255 : 0); });
    // The rectangles give left, top, right and bottom, with the last two exclusive. Direction 0
    // points up and 90 to the right; the negative length in the last case turns the ray round to
    // the left.
    const std::pair<Settings, HostRect> cases[] = {
        {{"Centre=4,12"}, {8, 12, 14, 13}},
        {{"Mode=Directional Rays", "Direction=0", "Directional Rays/Length=4"}, {8, 8, 9, 13}},
        {{"Mode=Directional Rays", "Direction=90", "Directional Rays/Length=-4"}, {4, 12, 9, 13}}};
    for (const auto& [settings, lit] : cases) {
        Rig rig("Q_Shafts", point, {"Filtering=Low"});
        const Picture rays = rig.set(settings).render();
        for (int i = 0; i < 21; ++i) {
            EXPECT_EQ(rays.at(i, 12).red > 0, i >= lit.left && i < lit.right) << settings.back() << ", column " << i;
            EXPECT_EQ(rays.at(8, i).red > 0, i >= lit.top && i < lit.bottom) << settings.back() << ", row " << i;
        }
    }
}

TEST(Shafts, MatteCropLinesLieOverTheMatteAndWriteItsPercentages) {
    // The output's preview is 248 x 124 at one pixel to the layer's. A matte of half that size lies centred on it,
    // from 62 to 185 across and from 31 to 92 up; one of twice the size reaches 124 and 62 beyond each side.
    enum { viewer = 55, left = 49, right, bottom, top };
    struct Drag {
        Size matte;
        int edge;
        Vec2 from;  ///< in the preview, y upwards
        float by;
        double written;
    };
    // Percentages are taken of the size less one. A matte 124 wide has its 30 % line at 0.3 * 123
    // = 36.9, and dragging it by 10 writes 46.9 / 123, about 38.13 %.
    const Drag drags[] = {{{124, 62}, left, {62 + 36.9f, 60}, 10, (36.9 + 10) / 123 * 100},
                          {{124, 62}, right, {62 + 86.1f, 60}, -10, (86.1 - 10) / 123 * 100},
                          {{124, 62}, bottom, {120, 31 + 18.3f}, 5, (18.3 + 5) / 61 * 100},
                          {{124, 62}, top, {120, 31 + 42.7f}, -5, (42.7 - 5) / 61 * 100},
                          {{496, 248}, left, {-124 + 148.5f, 60}, 10, (148.5 + 10) / 495 * 100},
                          {{496, 248}, right, {-124 + 346.5f, 60}, -10, (346.5 - 10) / 495 * 100},
                          {{496, 248}, bottom, {120, -62 + 74.1f}, 5, (74.1 + 5) / 247 * 100},
                          {{496, 248}, top, {120, -62 + 172.9f}, -5, (172.9 - 5) / 247 * 100}};
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.edge);
        Rig rig("Q_Shafts", noisePicture({248, 124}),
                {"Matte Crops/Left=30", "Matte Crops/Right=70", "Matte Crops/Bottom=30", "Matte Crops/Top=70"});
        rig.setLayer("Matte", noisePicture(drag.matte));
        standin::EffectWindow window(rig.instance);
        const HostRect frame = window.frameOf(viewer);
        // Below the tabs, the bevel and the bar at the foot.
        const auto at = [&](Vec2 p) {
            return standin::Position{frame.left + 1 + toInt(p.x), frame.top + 139 - toInt(p.y)};
        };
        window.click({frame.left + 200, frame.top + 8});
        const Vec2 step = drag.edge == left || drag.edge == right ? Vec2{drag.by, 0} : Vec2{0, drag.by};
        // Comparing the whole set also shows that dragging one line changes no other setting.
        EXPECT_EQ(window.drag(at(drag.from), at(drag.from + step)), std::set<int>{drag.edge});
        EXPECT_NEAR(std::get<Fixed>(rig.instance.value(drag.edge)) / double(fixedOne), drag.written, 1e-3);
    }
}

TEST(Shafts, EachModeHasItsOwnHandles) {
    // At half scale, the circle and the arrow's head both lie 60 pixels right of the centre.
    constexpr int radialLength = 20, directionalLength = 23, viewer = 55;
    // Length 120 at half scale is 60 pixels, where the drag begins. The check asks that the active
    // mode's length is among the changed settings, so others may change with it.
    for (const auto& [mode, dragged] :
         {std::pair("Radial Rays", radialLength), {"Directional Rays", directionalLength}}) {
        Rig rig("Q_Shafts", noisePicture({500, 250}),
                {"Direction=90", "Radial Rays/Length=120", "Directional Rays/Length=120", std::string("Mode=") + mode});
        standin::EffectWindow window(rig.instance);
        const int x = window.frameOf(viewer).left + 127, y = window.frameOf(viewer).top + 78;
        EXPECT_TRUE(window.drag({x + 60, y}, {x + 70, y}).contains(dragged)) << mode;
    }
}

TEST(Shafts, DirectionalRaysHaveOneRotationDiamondAsSmearHas) {
    // The ring's diamond sits a quarter turn on from the rotation, where the arrow's frame would put a second one.
    // Outlines are the only pixels of their colour over a grey picture.
    const HostColour outline = argb(255, 26, 26, 26);
    constexpr float ringRadius = 64 * 0.6f, diagonal = 0.70710678f;
    struct Effect {
        const char* name;
        Settings settings;
        int viewer;
    };
    for (const Effect& effect : {Effect{"Q_Shafts", {"Mode=Directional Rays", "Direction=45"}, 55},
                                 Effect{"Q_Smear", {"Mode=Directional Blur", "Rotation=45"}, 44}}) {
        SCOPED_TRACE(effect.name);
        Rig rig(effect.name, Picture({500, 250}, grey(128)), effect.settings);
        standin::EffectWindow window(rig.instance);
        const Picture panel = window.picture();
        const HostRect frame = window.frameOf(effect.viewer);
        const auto outlinesNear = [&](float dx) {
            // The ring radius is 38.4, so the diagonal point lies 27 pixels up and 27 to the
            // right, or to the left for dx = -1. The 17 x 17 square around it leaves room for the
            // size of the diamond.
            const int x = frame.left + 127 + toInt(dx * ringRadius * diagonal);
            const int y = frame.top + 78 - toInt(ringRadius * diagonal);
            int count = 0;
            for (int v = y - 8; v <= y + 8; ++v) {
                for (int u = x - 8; u <= x + 8; ++u) count += panel.at(u, v) == outline;
            }
            return count;
        };
        EXPECT_GT(outlinesNear(1), 10) << "at 45 degrees";
        EXPECT_EQ(outlinesNear(-1), 0) << "at 135 degrees";
    }
}

}  // namespace
}  // namespace qv::test
