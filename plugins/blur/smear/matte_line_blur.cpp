#include "plugins/blur/smear/matte_line_blur.h"

#include <array>

namespace qv::smear {
namespace {

/// Its ends count from the pixel that it is averaged for.
struct Segment {
    Point from, to;

    bool operator==(const Segment&) const = default;
    /// The partner of a filtered segment: a pixel shorter at both ends or, where that leaves nothing, the next column.
    Segment inner() const { return {{from.x + 1, from.y}, {to.x - 1, to.y}}; }
};

/// Bresenham's walk along a segment. It never steps left.
struct Walk {
    explicit Walk(const Segment& segment) {
        const int right = std::max(segment.to.x - segment.from.x, 0), down = segment.to.y - segment.from.y;
        major = std::max(right, std::abs(down));
        minor = std::min(right, std::abs(down));
        diagonal = {1, down < 0 ? -1 : 1};
        straight = major == right ? Point{1, 0} : Point{0, diagonal.y};
        error = 2 * minor - major;
    }

    /// Whether the next step is a diagonal one.
    bool turns() {
        const bool turn = error >= 0;
        error += 2 * minor - (turn ? 2 * major : 0);
        return turn;
    }

    int major, minor, error;
    Point straight, diagonal;
};

/// What each matte level does to the pixel under it.
class SegmentTable {
public:
    explicit SegmentTable(const Direction& direction) {
        for (int level = 0; level < 256; ++level) {
            const auto m = float(level);
            const auto halfOf = [&](float length) { return toInt(float(toInt(m * length * 0.5f)) * oneOver255); };
            const Point half{halfOf(direction.dx), halfOf(-direction.dy)};
            entries_[level] = {half, direction.shift() * (m * oneOver255)};
        }
    }

    /// Nothing where the pixel stays as it is.
    std::optional<Segment> segmentAt(int x, int y, Pixel8 matte) const {
        const auto& [half, shift] = entries_[matte.colourSum() / 3];
        if (half == Point{0, 0}) return std::nullopt;
        // In double: a float would swallow a tiny shift from some column on, and show a seam there.
        const auto end = [&, shift = shift](int dx, int dy) {
            if (shift == Vec2::zero) return Point{dx, dy};
            return Point{toInt(x + dx + double(shift.x)) - x, toInt(y + dy + double(shift.y)) - y};
        };
        const Point a = end(-half.x, -half.y), b = end(half.x, half.y);
        return a.x < b.x ? Segment{a, b} : Segment{b, a};
    }

private:
    struct Entry {
        Point half;
        Vec2 shift;
    };

    std::array<Entry, 256> entries_;
};

/// Pixels side by side, a word each.
template <int N>
using Pixels = simd::Vector<std::uint32_t, N>;

/// The mean of `count` results of `next()`, truncated.
template <int N, class Next>
Pixels<N> averageOf(int count, Next next) {
    // Two channels share a word for as long as 16 bits can hold their sums.
    constexpr int mostAtOnce = 0xFFFF / 255;
    simd::Ints<N> sums[4] = {};
    for (int left = count; left > 0; left -= mostAtOnce) {
        Pixels<N> pairs[2] = {};
        for (int i = std::min(left, mostAtOnce); i > 0; --i) {
            const Pixels<N> pixels = next();
            pairs[0] += pixels & 0x00FF00FF;
            pairs[1] += pixels >> 8 & 0x00FF00FF;
        }
        for (int c = 0; c < 4; ++c) sums[c] += simd::convert<int>(pairs[c % 2] >> 16 * (c / 2) & 0xFFFF);
    }
    Pixels<N> average{};
    for (int c = 0; c < 4; ++c) {
        const auto level = simd::convert<int>(simd::convert<float>(sums[c]) / float(count));
        average |= simd::convert<std::uint32_t>(level) << 8 * c;
    }
    return average;
}

/// The averages over `segment` for the first `count` of N pixels from (x, y) on.
template <int N>
Pixels<N> sumAlongSegment(const Map8& map, int x, int y, int count, const Segment& segment) {
    Walk walk(segment);
    Point at{x + segment.from.x, y + segment.from.y};

    const Interval columns{at.x, std::max(at.x, x + segment.to.x) + N};
    const Interval rows{y + std::min(segment.from.y, segment.to.y), y + std::max(segment.from.y, segment.to.y) + 1};
    if (map.xAxis.window().shifted(map.xAxis.origin).contains(columns) &&
        map.yAxis.window().shifted(map.yAxis.origin).contains(rows)) {
        const auto bytes = [&](Point step) {
            return step.x * std::ptrdiff_t(sizeof(Pixel8)) + step.y * map.rowBytes();
        };
        const std::ptrdiff_t straight = bytes(walk.straight), diagonal = bytes(walk.diagonal);
        const auto* first = reinterpret_cast<const std::byte*>(map.resolvedPixel(at.x, at.y));
        std::ptrdiff_t offset = 0;
        return averageOf<N>(walk.major + 1, [&] {
            const auto pixels = simd::load<Pixels<N>>(first + offset);
            offset += walk.turns() ? diagonal : straight;
            return pixels;
        });
    }

    std::array<Pixel8, N> gathered{};
    return averageOf<N>(walk.major + 1, [&] {
        const PixelRun<Pixel8> run = map.rowSpan(at.x, at.y);
        const bool liesStraight = run.step == 1 && run.count >= N;
        if (!liesStraight) map.readRow(at.x, at.y, std::span(gathered).first(count));
        const Point step = walk.turns() ? walk.diagonal : walk.straight;
        at = {at.x + step.x, at.y + step.y};
        return simd::load<Pixels<N>>(liesStraight ? run.pixels : gathered.data());
    });
}

/// Fills `out`, which is at most N pixels from (x, y) on.
template <int N>
void blurAlong(const Segment& segment, bool filtered, const Map8& source, int x, int y, std::span<Pixel8> out) {
    Pixels<N> result = sumAlongSegment<N>(source, x, y, int(out.size()), segment);
    if (filtered) {
        const Pixels<N> partner = sumAlongSegment<N>(source, x, y, int(out.size()), segment.inner());
        result = meanOfBytes(result, partner);
    }
    if (out.size() == N) return simd::store(out.data(), result);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = {result[i]};
}

}  // namespace

void MatteLineBlur::processBand(const Map8& source, const Map8& matte, Map8& dst) {
    const SegmentTable table(direction_);
    const Interval columns = columnRange();
    RowReader<Pixel8> matteRows(matte, columns);
    // One row can take minutes, when a track jumps.
    const bool pollsWithinRows = Vec2{direction_.dx, direction_.dy}.length() > 2000;

    forEachRow([&](int y) {
        const Pixel8* const levels = matteRows.row(y);
        const auto segmentAt = [&](int x) { return table.segmentAt(x, y, levels[x - columns.first]); };
        simd::dispatch([&](auto lanes) {
            // Neighbours mostly have the same segment, and then share one walk along it.
            for (int x = columns.first; x < columns.end && !(pollsWithinRows && poll());) {
                const std::optional<Segment> segment = segmentAt(x);
                const int limit = segment ? std::min(x + lanes, columns.end) : columns.end;
                int end = x + 1;
                while (end < limit && segmentAt(end) == segment) ++end;

                if (segment)
                    blurAlong<lanes>(*segment, direction_.filtered, source, x, y, dst.row({x, end}, y));
                else
                    source.readRow(x, y, dst.row({x, end}, y));
                x = end;
            }
        });
    });
}

}  // namespace qv::smear
