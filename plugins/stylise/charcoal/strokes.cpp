#include "plugins/stylise/charcoal/strokes.h"

#include <array>
#include <vector>

#include "imaging/random.h"
#include "plugins/stylise/charcoal/pen.h"
#include "plugins/stylise/charcoal/relief.h"

namespace qv::charcoal {
namespace {

/// Either half of a stroke has at most this many steps, of at most one row each.
int halfLength(const StrokeSettings& settings) { return toInt(settings.length * 0.5f); }

/// A pixel's number below 2^31. Of its tone and its place, the seeding gives one no weight.
class Chance {
public:
    Chance(Seeding seeding, float softness)
        : base_(seeding.byTone ? seeding.seed : seeding.seed * 2950153),
          perColumn_(seeding.byTone ? 0 : 1946899),
          perRow_(seeding.byTone ? 0 : 1633007),
          perTone_(seeding.byTone ? softness + 1 : 0) {}

    std::uint32_t operator()(int x, int y, float tone) const {
        return noiseHash(base_ + x * perColumn_ + y * perRow_ + toInt(perTone_ * tone));
    }

private:
    std::uint32_t base_, perColumn_, perRow_;
    float perTone_;
};

/// Sets a flag for each of `width` pixels of row `y`, which is `rows[1]` and has a pixel more at either end.
template <class Filter>
void flagStarts(int* flags, int width, int y, std::array<const float*, 3> rows, Chance chance, float bar,
                Filter mayStart) {
    const auto [above, row, below] = rows;
    QV_INDEPENDENT_ITERATIONS
    for (int x = 0; x < width; ++x) {
        const bool chosen = float(int(chance(x, y, row[x]))) * row[x] <= bar;
        flags[x] = chosen & mayStart(Neighbourhood{row[x - 1], row[x + 1], above[x], below[x]});
    }
}

Pen penFor(const ProcessState& run, const StrokeSettings& settings, FloatMap& ink) {
    // The rounding of thousands of steps may add up to a few rows.
    const int steps = halfLength(settings);
    return {ink, settings.pressure, run.threadBand(), steps + steps / 64 + 1};
}

/// `way` is 1 or -1.
void followContour(Pen& pen, const FloatMap& tones, Vec2 at, float way, int steps, float flattest) {
    for (int i = 0; i < steps; ++i) {
        const auto pixel = tones.resolvePoint(toInt(at.x), toInt(at.y));
        if (!pixel) return;
        const Normal normal = normalAt(tones, *pixel);
        if (normal.flatness > flattest) return;
        pen.mark(pixel->x, pixel->y);
        at += normal.along() * way;
    }
}

}  // namespace

/// Calls `draw(pixel)` wherever chance starts a stroke and `mayStart(neighbourhood)` agrees.
template <class Filter, class Draw>
void Strokes::forEachStart(Filter mayStart, Draw draw) const {
    const int width = tones_.width();
    const Chance chance(seeding_, settings_.softness);
    const float bar = 255 / settings_.separation * 0x1p31f;
    RowReader<float> upperRows(tones_, {0, width}), rows(tones_, {-1, width + 1}), lowerRows(tones_, {0, width});
    std::vector<int> buffer(width);

    run_.forEachRow([&](int y) {
        int* const starts = buffer.data();
        const std::array around{upperRows.row(y - 1), rows.row(y) + 1, lowerRows.row(y + 1)};
        simd::dispatch([&] { flagStarts(starts, width, y, around, chance, bar, mayStart); });
        // Flags become a list of columns without a branch, which chance would make unpredictable.
        int count = 0;
        for (int x = 0; x < width; ++x) {
            const int flag = starts[x];
            starts[count] = x;
            count += flag;
        }
        for (int i = 0; i < count; ++i) draw(Point{starts[i], y});
    });
}

void Strokes::drawOutlines() const {
    Pen pen = penFor(run_, settings_, ink_);
    const auto isSteep = [threshold = settings_.threshold](const Neighbourhood& n) {
        return n.flatness() <= threshold;
    };
    forEachStart(isSteep, [&](Point pixel) {
        const float flatness = normalAt(tones_, pixel).flatness;
        const int steps = toInt((1 - flatness) * settings_.length * 0.5f);
        const float flattest = std::min(settings_.threshold, 1.2f * flatness);
        for (const float way : {1.0f, -1.0f})
            followContour(pen, tones_, {float(pixel.x), float(pixel.y)}, way, steps, flattest);
    });
}

void Strokes::drawShading(bool blankFlat) const {
    Pen pen = penFor(run_, settings_, ink_);
    const int steps = halfLength(settings_);
    const float flat = 1 - settings_.threshold;
    const auto hatching = [this, chance = Chance(seeding_, settings_.softness)](Point pixel) {
        std::uint32_t state = chance(pixel.x, pixel.y, *tones_.pixelAddress(pixel.x, pixel.y));
        return Vec2{1, nextRandom15(state) % 2 == 0 ? 1.0f : -1.0f};
    };
    const float startsBelow = blankFlat ? flat : std::numeric_limits<float>::infinity();
    forEachStart([=](const Neighbourhood& n) { return n.flatness() < startsBelow; },
                 [&](Point pixel) {
                     const Normal normal = normalAt(tones_, pixel);
                     const Vec2 step = normal.flatness < flat ? normal.along() : hatching(pixel);
                     const Vec2 start{float(pixel.x), float(pixel.y)};
                     pen.line(start, step, steps);
                     pen.line(start - step, step * -1, steps - 1);
                 });
}

}  // namespace qv::charcoal
