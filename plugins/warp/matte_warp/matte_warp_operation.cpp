#include "plugins/warp/matte_warp/matte_warp_operation.h"

#include "filters/matte_warp/lane_sampler.h"

namespace qv::matte_warp {
namespace {

/// Finds the places in the source that a row of the output's points shows. The points are the centres of pixels, or
/// in `FilterMode::Mip` their top left corners. One mapper serves one thread.
class RowMapper {
public:
    RowMapper(const TransformTable& table, const IntMap& matte, FilterMode mode, Interval columns)
        : table_(table),
          matte_(matte),
          mode_(mode),
          columns_(columns),
          matteRows_(matte, columns),
          mattePoints_(columns.size()),
          matteValues_(columns.size()) {}

    void map(int y, PointRow& out) {
        const float inset = mode_ == FilterMode::Mip ? 0 : 0.5f;
        const Vec2 first{float(columns_.first) + inset, float(y) + inset};
        const std::int32_t* values = table_.matteIsMoved() ? readMovedMatte(first) : matteRows_.row(y);
        out.place([&levels = table_.levels(), values, first](int i) {
            return levels.forMatte(values[i]).transform({first.x + float(i), first.y});
        });
    }

private:
    const std::int32_t* readMovedMatte(Vec2 first) {
        traceRow(table_.matteInverse(), first, mattePoints_);
        simd::dispatch([&]<int N>(simd::Lanes<N> width) {
            const lanes::Reader<N, std::int32_t> matte(matte_);
            const Points points = mattePoints_.points();
            const auto truncated = [](simd::Floats<N> v) { return simd::convert<std::int32_t>(lanes::limited(v)); };
            simd::forEachGroup(width, points.count, [&, mode = mode_, values = matteValues_.data()](auto group) {
                const auto x = group.load(points.x), y = group.load(points.y);
                group.store(values, mode == FilterMode::Nearest ? matte.pixelsAt(truncated(x), truncated(y))
                                                                : matte.bilinearTruncated(x, y));
            });
        });
        return matteValues_.data();
    }

    const TransformTable& table_;
    const IntMap& matte_;
    FilterMode mode_;
    Interval columns_;
    RowReader<std::int32_t> matteRows_;
    PointRow mattePoints_;
    std::vector<std::int32_t> matteValues_;
};

}  // namespace

void MatteWarpOperation::processBand(const FilteredSampler& source, const IntMap& matte, Map8& output) {
    if (source.mode() == FilterMode::Mip) return processBandFootprint(source, matte, output);

    const Interval columns = columnRange();
    RowMapper mapper(table_, matte, source.mode(), columns);
    PointRow centres(columns.size());
    forEachRow([&](int y) {
        mapper.map(y, centres);
        source.sample(centres.points(), output.pixelAt(columns.first, y));
    });
}

void MatteWarpOperation::processBandFootprint(const FilteredSampler& source, const IntMap& matte, Map8& output) const {
    const Interval corners{columnRange().first, columnRange().end + 1};
    RowMapper mapper(table_, matte, source.mode(), corners);
    PointRow upper(corners.size()), lower(corners.size());
    mapper.map(threadBand().first, lower);
    forEachRow([&](int y) {
        std::swap(upper, lower);
        mapper.map(y + 1, lower);
        source.mip().sample(Footprints::between(upper.points(), lower.points()), output.pixelAt(corners.first, y));
    });
}

}  // namespace qv::matte_warp
