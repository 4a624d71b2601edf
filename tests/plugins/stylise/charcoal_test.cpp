/*
 * Draws charcoal strokes one pixel at a time and compares the result with the plugin and with the
 * banded operation. PlainDrawing blurs the tones for each pass, lets a hash decide which pixels
 * start a stroke, and adds the strokes of both passes to one ink map, which is capped only when a
 * colour is read. The last test calls the stroke code directly with hand-made normals, while
 * PollWatch measures the ink laid between polls for an abort.
 */
#include <numeric>

#include "filters/blur_blend/box_blur.h"
#include "imaging/random.h"
#include "plugins/stylise/charcoal/charcoal_operation.h"
#include "tests/support/maps.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

using charcoal::CharcoalSettings;
using charcoal::StrokeSettings;

constexpr Size size{61, 83};

/// Rings with steep flanks, on the left of a flat area.
HostColour rings(int x, int y) {
    // The rings swing between 8 and 248; columns 45 to 60 are level, so shading meets its flat
    // case there.
    const int level = x > 44 ? 90 : int(128 + 120 * std::sin(std::hypot(x - 20, y - 30) / 3));
    return argb(255, level, level / 2, 255 - level / 4);
}

const Pixel8 clearWhite = Pixel8::fromInts(0, 255, 255, 255), black = Pixel8::fromInts(255, 0, 0, 0);

/// The drawing made by one hand, pixel after pixel, with every read through the edge modes.
class PlainDrawing {
public:
    // The edge modes must be set before the passes run, because draw copies them from the ink to
    // the tones.
    PlainDrawing(const CharcoalSettings& settings, EdgeMode modeX, EdgeMode modeY) : s_(settings) {
        ink_.setEdgeModes(modeX, modeY);
        if (s_.outlines.drawn) draw(s_.outlines, &PlainDrawing::outline);
        if (s_.shading.drawn) draw(s_.shading, &PlainDrawing::shade);
    }

    /// In black on clear white.
    HostColour operator()(int x, int y) const {
        const int level = int(std::min(*ink_.pixelAt(x, y), 1.0f) * 255);
        // Undoes the scaling by 255, so `left` is about 255 - level. As a float the factor is
        // slightly more than 1/255: the cut to an integer can land one lower, and at full ink the
        // maximum stops a value just below zero.
        const int left = std::max(int(255 - float(level * 255) * 0.003921569f), 0);
        return argb(level, left, left, left);
    }

private:
    void draw(const StrokeSettings& pass, void (PlainDrawing::*stroke)(Vec2, std::uint32_t)) {
        // The tones are built anew for each pass, since the passes differ in softness and the blur
        // overwrites the map.
        tones_ =
            mapOf(size.width, size.height, [](int x, int y) { return std::bit_cast<Pixel8>(rings(x, y)).greyMean(); });
        // The modes have to be in place before the blur, which reads beyond the edges.
        tones_.copyEdgeModes(ink_);
        MapBlur<FloatBox>(Vec2::one * pass.softness * oneThird).run(tones_, tones_);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const float v = *tones_.pixelAt(x, y);
                const std::uint32_t seed = s_.seeding.seed;
                // By tone, pixels whose scaled tones cut to the same integer share a hash;
                // otherwise the position decides. The sums wrap as unsigned numbers.
                const std::uint32_t h = noiseHash(s_.seeding.byTone ? int((pass.softness + 1) * v) + seed
                                                                    : seed * 2950153 + y * 1633007 + x * 1946899);
                // A black pixel, v = 0, always starts a stroke, and lighter ones need a smaller
                // hash. With a separation of 5 and v = 102, hashes up to 0.5 * 2^31 pass.
                if (float(h) * v <= 255 / pass.separation * 0x1p31f) (this->*stroke)({float(x), float(y)}, h);
            }
        }
    }

    /// The step along the contour, and the flatness.
    std::pair<Vec2, float> surface(Vec2 p) const {
        // Where the edge mode gives no pixel, the zero step makes a walk stand still, and `mark`
        // lays nothing there either.
        const auto at = tones_.resolvePoint(int(p.x), int(p.y));
        if (!at) return {};
        const auto f = [&](int dx, int dy) { return tones_.pixelOrEdge(at->x + dx, at->y + dy); };
        // z is 1 on level ground and falls as the slope grows: a slope of 3 gives 1 / sqrt(10),
        // about 0.32. Turning (x, y) into (y, -x) leads along the contour instead of up or down.
        const Vec3 n = Vec3{(f(-1, 0) - f(1, 0)) / 2, (f(0, -1) - f(0, 1)) / 2, 1}.normalised();
        return {Vec2{n.y, -n.x}.normalised(), n.z};
    }

    void mark(Vec2 p, float pressure) {
        // The ink is not capped here, so strokes that cross add up whatever their order.
        if (const auto at = ink_.resolvePoint(int(p.x), int(p.y))) *ink_.pixelAt(at->x, at->y) += pressure;
    }

    void outline(Vec2 start, std::uint32_t /*hash*/) {
        const float z = surface(start).second;
        // Both walks begin at the start pixel, so it is inked twice, unlike in `shade`.
        for (const float way : {1.0f, -1.0f}) {
            Vec2 p = start;
            // Steeper starts give longer strokes: z = 0.3 and a length of 83 give int(0.7 * 41.5)
            // = 29 steps each way. On level ground the count is 0.
            for (int n = int((1 - z) * s_.outlines.length / 2); n > 0; --n, p += surface(p).first * way) {
                // The walk ends where the ground is flatter than the threshold or more than 1.2
                // times as flat as at the start.
                if (surface(p).second > std::min(s_.outlines.threshold, 1.2f * z)) break;
                mark(p, s_.outlines.pressure);
            }
        }
    }

    void shade(Vec2 start, std::uint32_t hash) {
        auto [step, z] = surface(start);
        if (z >= 1 - s_.shading.threshold) {
            if (s_.blankFlat) return;
            // Level ground has no contour to follow, so the hash picks one of the two diagonals.
            step = {1, nextRandom15(hash) % 2 ? -1.0f : 1.0f};
        }
        Vec2 ahead = start, behind = start;
        // The step stays fixed, which makes straight hatching. A length of 15 gives 7 marks ahead
        // and 6 behind, as the shared start is marked only once.
        for (int n = 0; n < int(s_.shading.length / 2); ++n, ahead += step, behind = behind - step) {
            mark(ahead, s_.shading.pressure);
            if (n > 0) mark(behind, s_.shading.pressure);
        }
    }

    CharcoalSettings s_;
    FloatMap tones_;
    FloatMap ink_ = mapOf(size.width, size.height, [](int, int) { return 0.0f; });
};

TEST(Charcoal, ParametersAndTheFrameNumberChooseTheStrokes) {
    const StrokeSettings outlines{true, fromPercent(10), fromPercent(10), 0.5f, 5, 2};
    const StrokeSettings shading{true, fromPercent(50), fromPercent(10), 3, 15, 15};
    // The length is the frame height because the cases below ask for 5000 and are held to 83
    // pixels.
    const StrokeSettings longest{true, fromPercent(70), fromPercent(2), 0, size.height, 40};
    // The seed is 2 plus frame 5 by default. A fixed seed and the seeding by tone leave the frame
    // number out.
    const std::pair<Settings, CharcoalSettings> cases[] = {
        {{}, {outlines, shading, {2 + 5}}},
        {{"Random Seed Method=Fixed Seed", "Seed=9", "Blank Threshold=on"}, {outlines, shading, {9}, true}},
        {{"Random Seed Method=Seed with Pixel", "Etch Method=Shade"}, {{}, shading, {2, true}}},
        {{"Etch Method=Outline", "4=70", "5=2", "6=0", "7=5000", "8=40"}, {longest, {}, {2 + 5}}},
        {{"11=70", "12=2", "13=0", "14=5000", "15=40"}, {outlines, longest, {2 + 5}}},
    };
    for (const auto& [settings, expected] : cases) {
        Rig rig("Q_Charcoal", pictureOf(size, rings), settings);
        rig.instance.options = {.downsample = 2, .pixelAspect = {2, 1}};  // neither counts
        const PlainDrawing drawing(expected, EdgeMode::Reflect, EdgeMode::Reflect);
        EXPECT_TRUE(samePicture(rig.set({"Process Alpha=Yes"}).render(5), pictureOf(size, std::cref(drawing))))
            << testing::PrintToString(settings);
    }
}

TEST(Charcoal, NoInkIsLostBetweenBandsOrOverTheEdges) {
    using enum EdgeMode;
    const CharcoalSettings settings{
        {true, 0.6f, 0.02f, 2, 12, 1}, {true, 0.3f, 0.01f, 1, 17, 2}, {4}, false, clearWhite, black};
    const auto bands = withBands(3);
    Map8 source = mapOf(size.width, size.height, [](int x, int y) { return std::bit_cast<Pixel8>(rings(x, y)); });
    // Each of the three modes is used once across and once down. Both the tones and the ink depend
    // on them, so strokes that leave the map must end up where PlainDrawing puts them.
    for (const auto& [modeX, modeY] : {std::pair(Colour, Wrap), std::pair(Wrap, Repeat), std::pair(Repeat, Colour)}) {
        source.setEdgeModes(modeX, modeY);
        Map8 out(size.width, size.height);
        charcoal::CharcoalOperation(settings).run(source, out);
        const PlainDrawing drawing(settings, modeX, modeY);
        const auto drawn = [&](int x, int y) { return std::bit_cast<HostColour>(*out.pixelAt(x, y)); };
        EXPECT_TRUE(samePicture(pictureOf(size, drawn), pictureOf(size, std::cref(drawing)))) << int(modeX);
    }
}

TEST(Charcoal, HeavyInkGivesThePenColourAndNoneThePaper) {
    const auto even = [](HostColour colour) { return pictureOf(size, [=](int, int) { return colour; }); };
    // An even source has no slope, so outlines take no steps and the hatching lays all the ink.
    Rig rig("Q_Charcoal", even(grey(0)),
            {"12=5000", "14=5000", "Pen=#10203040", "Paper=#F0E0D0C0", "Process Alpha=Yes"});
    EXPECT_TRUE(samePicture(rig.render(), even(argb(0x40, 0x10, 0x20, 0x30)), {.levels = 1}));
    // Half of 1.9 is cut to 0 steps, so no ink is laid and the bare paper is left.
    EXPECT_TRUE(samePicture(rig.set({"14=1.9"}).render(), even(argb(0xC0, 0xF0, 0xE0, 0xD0))));
}

/// How much ink is laid between two polls, and after the poll that stops the walk.
class PollWatch {
public:
    /// The walk is stopped at the poll numbered `stopAt`, counting from 1; at 0, never.
    PollWatch(const FloatMap& ink, int stopAt) : ink_(ink), stopAt_(stopAt) {}

    bool poll() {
        lookAgain();
        // The count goes up before it is compared, so the first poll is number 1. The look comes
        // first, so laidAtLastLook holds the ink at the moment of the stop.
        return ++polls_ == stopAt_;
    }

    /// Also once the walk has ended, for what it laid after its last poll.
    void lookAgain() {
        const double laid = inkLaid();
        // std::exchange hands back the previous total while storing the new one, so the difference
        // is what was laid since the last look.
        mostBetweenLooks = std::max(mostBetweenLooks, laid - std::exchange(laidAtLastLook, laid));
    }

    double inkLaid() const {
        const std::vector<float> cells = valuesOf(ink_);
        // The start value 0.0 makes the sum a double; with a plain 0 each partial sum would be cut
        // to an int.
        return std::accumulate(cells.begin(), cells.end(), 0.0);
    }

    double laidAtLastLook = 0;
    double mostBetweenLooks = 0;

private:
    // A reference, so each look sees the current ink; the map must outlive the watch.
    const FloatMap& ink_;
    int stopAt_;
    int polls_ = 0;
};

TEST(Charcoal, LongStrokesAcrossAWideFrameAreStoppedWithinARow) {
    // Every pixel of a black row 1,000 wide starts a stroke of about 4,500 steps with a unit of ink each, whether it is
    // an outline up and down a steep slope or hatching on the level: some four million steps in a row.
    constexpr int width = 1000;
    constexpr double stepsBetweenPolls = 1 << 20;  // some milliseconds, where every step misses the cache
    constexpr double aStroke = 5000;
    const StrokeSettings settings{true, 0.5f, 1, 0, 5000, 1};
    const auto level = [](int, int) { return 0.0f; };
    for (const bool outlines : {true, false}) {
        // Outlines at a flatness of 0.1 take 0.9 * 2500 = 2250 steps each way and never meet the
        // stopping limit of min(0.5, 0.12). Flatness 1 sends shading to its diagonals, with 2500 +
        // 2499 marks.
        const charcoal::Normal normal = outlines ? charcoal::Normal{{1, 0}, 0.1f} : charcoal::Normal{{0, 0}, 1};
        FloatMap tones = mapOf(width, 2, level);
        charcoal::NormalMap normals = mapOf(width, 2, [=](int, int) { return normal; });
        tones.setEdgeModes(EdgeMode::Reflect, EdgeMode::Reflect);
        normals.copyEdgeModes(tones);

        for (const int stopAt : {0, 3}) {
            FloatMap ink = mapOf(width, 2, level);
            ink.copyEdgeModes(tones);
            PollWatch watch(ink, stopAt);
            // The lambda captures nothing, so it can serve as a plain function pointer; the watch
            // travels in the second argument.
            AbortRecord abort([](void* self, StopCode*) { return static_cast<PollWatch*>(self)->poll(); }, &watch);
            ProcessState run;
            run.abort = &abort;
            // The poll reads the ink without a lock, so it has to run on the thread that draws.
            run.singleThread = true;
            run.clipRegion(ink);
            const charcoal::Strokes strokes(run, settings, {7, false}, tones, normals, ink);
            outlines ? strokes.drawOutlines() : strokes.drawShading(false);

            if (stopAt == 0) {
                // Counts the ink laid after the last poll; without it a long unpolled tail would
                // not enter the maximum.
                watch.lookAgain();
                EXPECT_GT(watch.inkLaid(), 2 * width * 4000) << "the whole drawing, outlines " << outlines;
            } else {
                // The stopping poll recorded the total, so any mark made after it would make the
                // two differ.
                EXPECT_EQ(watch.inkLaid(), watch.laidAtLastLook) << "ink after the stop, outlines " << outlines;
            }
            // A row holds at least 4.5 million steps, so polling once per row would exceed this
            // limit of about 1.05 million. The extra stroke lets one already begun run to its end.
            EXPECT_LE(watch.mostBetweenLooks, stepsBetweenPolls + aStroke) << "outlines " << outlines;
        }
    }
}

}  // namespace
}  // namespace qv::test
