#include "plugins/stylise/scatter/scatter_operation.h"

#include "imaging/random.h"

namespace qv::scatter {
namespace {

/// A band's random sequence, a row at a time. Every column leaps to its next row by itself, so none waits for its
/// neighbour.
class RandomRows {
public:
    RandomRows(std::uint32_t state, int width) : states_(width), picks_(width), toNextRow_(width) {
        for (std::uint32_t& column : states_) column = std::exchange(state, RandomSkip(1)(state));
    }

    /// An entry of the table for each column.
    std::span<const int> next() {
        const auto pick = [](std::uint32_t state) { return nextRandom15(state) % OffsetTable::count; };
        transformRow(std::span(picks_), pick, states_.data());
        transformRow(std::span(states_), toNextRow_, states_.data());
        return picks_;
    }

private:
    std::vector<std::uint32_t> states_;
    std::vector<int> picks_;
    RandomSkip toNextRow_;
};

/// Reads a map at the offsets of a table. Only near the crop window's border does that take the edge modes.
class OffsetReader {
public:
    OffsetReader(const Map8& map, std::span<const Point> offsets) : map_(map), offsets_(offsets) {
        Point reach{0, 0};
        for (const Point offset : offsets)
            reach = {std::max(reach.x, std::abs(offset.x)), std::max(reach.y, std::abs(offset.y))};
        const Rect window{map.xAxis.window().shifted(map.xAxis.origin), map.yAxis.window().shifted(map.yAxis.origin)};
        interior_ = window.widened(-reach.x, -reach.y);
        if (interior_.empty()) return;
        lowestRow_ = reach.y * map.rowBytes();
        byteOffsets_.reserve(offsets.size());
        for (const Point offset : offsets)
            byteOffsets_.push_back(offset.y * map.rowBytes() + offset.x * std::ptrdiff_t(sizeof(Pixel8)));
    }

    /// `picks` and `out` have an element for each of `columns`.
    void read(Interval columns, int y, std::span<const int> picks, Pixel8* out) const {
        const Interval direct =
            interior_.y.contains(y) ? interior_.x.clampedTo(columns) : Interval{columns.end, columns.end};
        for (const Interval border : {Interval{columns.first, direct.first}, Interval{direct.end, columns.end}}) {
            for (int x = border.first; x < border.end; ++x) {
                const Point offset = offsets_[picks[x - columns.first]];
                out[x - columns.first] = map_.pixelOrEdge(x + offset.x, y + offset.y);
            }
        }
        if (direct.empty()) return;
        const int skipped = direct.first - columns.first;
        readDirect(map_.resolvedPixel(direct.first, y), picks.subspan(skipped, direct.size()), out + skipped);
    }

private:
    void readDirect(const Pixel8* unmoved, std::span<const int> picks, Pixel8* out) const {
        for (const int pick : picks) {
            const auto* here = reinterpret_cast<const std::byte*>(unmoved++);
            // The processor sees no pattern in the reads, so it is told of the row that comes into reach.
            __builtin_prefetch(here + lowestRow_);
            *out++ = *reinterpret_cast<const Pixel8*>(here + byteOffsets_[pick]);
        }
    }

    const Map8& map_;
    std::span<const Point> offsets_;
    Rect interior_;  // from where no offset leaves the crop window
    std::vector<std::ptrdiff_t> byteOffsets_;
    std::ptrdiff_t lowestRow_ = 0;
};

constexpr auto fadeByMatte = [](Pixel8 own, Pixel8 scattered, Pixel8 matte) {
    const int weight = matte.colourSum() / 3;
    return perChannel(own, scattered, [=](int p, int s) { return p + (s - p) * weight / 255; });
};

}  // namespace

OffsetTable::OffsetTable() {
    constexpr float anglePerStep = 0.00019175345f;  // 2 pi / 32767
    constexpr float radiusPerStep = 3.0518509e-5f;  // 1 / 32767
    std::uint32_t random = 0;
    for (Vec2& entry : entries_) {
        const double angle = float(nextRandom15(random)) * anglePerStep - pi;
        const float radius = float(nextRandom15(random)) * radiusPerStep;
        entry = Vec2::fromAngle(angle) * radius;
    }
}

void ScatterOperation::start(const Map8& /*src*/, Map8& /*dst*/) {
    const Vec2 radius{settings_.radius.x * scaleY(), settings_.radius.y};
    const auto nearest = [](float offset) { return floorToInt(limitCoordinate(offset + 0.5f)); };
    offsets_.resize(OffsetTable::count);
    for (int i = 0; i < OffsetTable::count; ++i)
        offsets_[i] = {nearest(table_[i].x * radius.x), nearest(table_[i].y * radius.y)};
}

void ScatterOperation::processBand(const Map8& src, Map8& dst) {
    const Interval columns = columnRange();
    RandomRows random(std::uint32_t(Threads::bandIndex()) + std::uint32_t(settings_.frame), columns.size());
    const OffsetReader colours(src, offsets_), weights(matte_, offsets_);
    RowReader unmoved(src, columns);
    std::vector<Pixel8> matteRow(matte_.hasPixels() ? columns.size() : 0);

    forEachRow([&](int y) {
        const std::span<const int> picks = random.next();
        const std::span<Pixel8> row = dst.row(columns, y);
        colours.read(columns, y, picks, row.data());
        if (!matte_.hasPixels()) return;
        weights.read(columns, y, picks, matteRow.data());
        transformRow(row, fadeByMatte, unmoved.row(y), row.data(), matteRow.data());
    });
}

}  // namespace qv::scatter
