#include "plugins/stylise/charcoal/strokes.h"

#include <algorithm>
#include <vector>

#include "imaging/random.h"

namespace qv::charcoal {
namespace {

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

    /// Sets `flags` to 1 where a pixel of row `y` starts a stroke, else to 0.
    void flagStarts(std::span<int> flags, const float* tones, int y, float separation) const {
        const float bar = 255 / separation * 0x1p31f;
        const Chance chance = *this;  // the compiler cannot tell that storing a flag leaves the original alone
        for (int x = 0; x < int(flags.size()); ++x) flags[x] = float(int(chance(x, y, tones[x]))) * tones[x] <= bar;
    }

private:
    std::uint32_t base_, perColumn_, perRow_;
    float perTone_;
};

/// Lays ink on some rows of the sheet, and leaves marks that fall in others to other pens.
class Pen {
public:
    Pen(FloatMap& sheet, Interval rows, float pressure) : sheet_(sheet), rows_(rows), pressure_(pressure) {}

    /// The cell under a point; beyond the sheet, its edge modes say which, if any.
    std::optional<Point> cellAt(Vec2 at) const {
        const Point cell{toInt(at.x), toInt(at.y)};
        if (Rect::ofSize(sheet_.width(), sheet_.height()).contains(cell.x, cell.y)) [[likely]]
            return cell;
        return sheet_.resolvePoint(cell.x, cell.y);
    }

    void mark(Point cell) const {
        if (rows_.contains(cell.y)) *sheet_.pixelAddress(cell.x, cell.y) += pressure_;
    }

    /// `count` marks, a step apart.
    void line(Vec2 from, Vec2 step, int count) const {
        for (int i = 0; i < count; ++i, from += step) {
            if (const auto cell = cellAt(from)) mark(*cell);
        }
    }

    /// Up to `count` marks along the contour, until the ground is flatter than `flattest`. `way` is 1 or -1.
    void contour(const NormalMap& normals, Vec2 from, float way, int count, float flattest) const {
        for (int i = 0; i < count; ++i) {
            const auto cell = cellAt(from);
            if (!cell) return;
            const Normal& normal = *normals.pixelAddress(cell->x, cell->y);
            if (normal.flatness > flattest) return;
            mark(*cell);
            from += normal.along() * way;
        }
    }

private:
    FloatMap& sheet_;
    Interval rows_;
    float pressure_;
};

/// Either half of a stroke has at most this many steps, of at most one row each.
int halfLength(const StrokeSettings& settings) { return toInt(settings.length * 0.5f); }

/// Steps walked between two polls: some milliseconds where every step misses the cache. A row of long strokes across a
/// wide frame is millions of steps, so a band polls within its rows too.
constexpr int stepsPerPoll = 1 << 20;

/// The rows from which a stroke may reach `rows`, each once. Those beyond the sheet stand for rows at its other end.
Interval rowsWithinReach(Interval rows, int steps, const Axis& axis) {
    // The rounding of thousands of steps may add up to a few rows.
    const Interval widened = rows.widened(steps + steps / 64 + 1);
    if (axis.edgeMode != EdgeMode::Wrap) return widened.clampedTo(axis.extent());
    return widened.size() < axis.size ? widened : axis.extent();
}

}  // namespace

/// Calls `draw(start, normal, chance)` wherever chance starts a stroke and `mayStart(normal)` agrees.
template <class Filter, class Draw>
void Strokes::forEachStart(Filter mayStart, Draw draw) const {
    if (run_.threadBand().empty()) return;
    const Interval rows = rowsWithinReach(run_.threadBand(), halfLength(settings_), tones_.yAxis);
    const Chance chance(seeding_, settings_.softness);
    const std::size_t strokesPerPoll = std::max(stepsPerPoll / (2 * halfLength(settings_) + 1), 1);
    std::vector<int> flags(tones_.width()), columns(tones_.width());

    for (int row = rows.first; row < rows.end && !run_.poll(); ++row) {
        const int y = tones_.yAxis.resolve(row);
        const float* tones = tones_.pixelAddress(0, y);
        const Normal* normals = normals_.pixelAddress(0, y);
        simd::dispatch([&] { chance.flagStarts(flags, tones, y, settings_.separation); });

        // Flags become a list without a branch, which chance would make unpredictable.
        std::size_t count = 0;
        for (std::size_t x = 0; x < flags.size(); ++x) {
            columns[count] = int(x);
            count += flags[x] & int(mayStart(normals[x]));
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0 && i % strokesPerPoll == 0 && run_.poll()) return;
            const int x = columns[i];
            draw(Vec2{float(x), float(y)}, normals[x], chance(x, y, tones[x]));
        }
    }
}

void Strokes::drawOutlines() const {
    const Pen pen(ink_, run_.threadBand(), settings_.pressure);
    const auto isEdge = [threshold = settings_.threshold](const Normal& normal) {
        return normal.flatness <= threshold;
    };
    forEachStart(isEdge, [&](Vec2 start, const Normal& normal, std::uint32_t /*chance*/) {
        const int steps = toInt((1 - normal.flatness) * settings_.length * 0.5f);
        const float flattest = std::min(settings_.threshold, 1.2f * normal.flatness);
        for (const float way : {1.0f, -1.0f}) pen.contour(normals_, start, way, steps, flattest);
    });
}

void Strokes::drawShading(bool blankFlat) const {
    const Pen pen(ink_, run_.threadBand(), settings_.pressure);
    const int steps = halfLength(settings_);
    const auto isSlope = [flat = 1 - settings_.threshold](const Normal& normal) { return normal.flatness < flat; };
    const auto isShaded = [=](const Normal& normal) { return !blankFlat || isSlope(normal); };
    forEachStart(isShaded, [&](Vec2 start, const Normal& normal, std::uint32_t chance) {
        const Vec2 hatching{1, float(1 - nextRandom15(chance) % 2 * 2)};
        const Vec2 step = isSlope(normal) ? normal.along() : hatching;
        pen.line(start, step, steps);
        pen.line(start - step, step * -1, steps - 1);
    });
}

}  // namespace qv::charcoal
