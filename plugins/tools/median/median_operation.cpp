/*
 * Filters a picture with a hybrid median, a band of rows at a time. Each processBand makes its own
 * line buffers and hands filterBand a lambda that fills one destination row. filterBand walks the
 * rows downwards, calls the lambda and then, on the last pass, blends the source into the row just
 * written. The colour filter runs on the pixels' raw bytes, the luminance filter on a plane of one
 * byte per pixel that it derives as the lines come in.
 */
#include "plugins/tools/median/median_operation.h"

#include "filters/blur_blend/colour_models.h"
#include "plugins/tools/median/hybrid_median.h"

namespace qv::median {
namespace {

/// The five lines under the window. As it slides down a band, each row costs one new line.
template <class T>
class LineBuffers {
public:
    explicit LineBuffers(int length) {
        for (std::vector<T>& line : lines_) line.resize(length);
    }

    /// The lines around row `y`, which only grows from call to call. `loadLine(row, line)` fills those that are new.
    template <class Load>
    std::array<const Byte*, windowSize> around(int y, Load loadLine) {
        // On the first call nextRow_ is the lowest int, so loading starts at y - windowReach. With
        // a reach of 2, row 10 loads 8 to 12 and row 11 then loads 13 alone.
        for (nextRow_ = std::max(nextRow_, y - windowReach); nextRow_ <= y + windowReach; ++nextRow_) {
            // The oldest line goes to the back to be overwritten. Only the vectors change places,
            // not their contents, and the lines stay in order from top to bottom.
            std::rotate(lines_.begin(), lines_.begin() + 1, lines_.end());
            loadLine(nextRow_, std::span(lines_.back()));
        }
        std::array<const Byte*, windowSize> bytes;
        for (int i = 0; i < windowSize; ++i) bytes[i] = reinterpret_cast<const Byte*>(lines_[i].data());
        return bytes;
    }

private:
    std::array<std::vector<T>, windowSize> lines_;
    int nextRow_ = std::numeric_limits<int>::min();
};

constexpr auto lumaOf = [](Pixel8 p) { return Byte(rgbToYuvInt(rgbOf(p)).y); };

constexpr auto withLuma = [](Pixel8 p, Byte luma) {
    const Yuv<int> own = rgbToYuvInt(rgbOf(p));
    yuvToPixel8(p, luma, own.u, own.v);
    return p;
};

/// Two truncated shares of 255 make 254, which would leave opaque footage see-through; so equal alphas stay.
Pixel8 mixed(Pixel8 filtered, Pixel8 source, float sourceWeight) {
    const Pixel8 sum = filtered.scale(1 - sourceWeight) + source.scale(sourceWeight);
    return sum.withAlpha(filtered.alpha() == source.alpha() ? source.alpha() : sum.alpha());
}

}  // namespace

template <class Filter>
void InputOperation::filterBand(Map8& dst, Filter filter) const {
    const Interval columns = columnRange();
    std::optional<RowReader<Pixel8>> source;
    // A weight of 0 leaves the reader unmade, so the null source of a default SourceMix is not
    // dereferenced.
    if (mix_.weight > 0) source.emplace(*mix_.source, columns);
    const auto mix = [weight = mix_.weight](Pixel8 f, Pixel8 s) { return mixed(f, s, weight); };

    forEachRow([&](int y) {
        const std::span<Pixel8> row = dst.row(columns, y);
        filter(y, row);
        if (source) transformRow(row, mix, row.data(), source->row(y));
    });
}

void RgbMedianOperation::processBand(const Map8& src, Map8& dst) {
    const Interval reach = columnRange().widened(windowReach);
    LineBuffers<Pixel8> lines(reach.size());
    const auto loadLine = [&](int y, std::span<Pixel8> line) { src.readRow(reach.first, y, line); };

    filterBand(dst, [&](int y, std::span<Pixel8> row) {
        // The step is the size of a pixel and the length is in bytes, so a byte is compared with
        // the same channel of its neighbours.
        hybridMedianRow<sizeof(Pixel8)>(lines.around(y, loadLine), reinterpret_cast<Byte*>(row.data()),
                                        std::ptrdiff_t(row.size_bytes()));
    });
}

void LumaMedianOperation::processBand(const Map8& src, Map8& dst) {
    const Interval reach = columnRange().widened(windowReach);
    // Two readers, because incoming runs windowReach rows ahead of centres and covers the wider
    // columns.
    RowReader incoming(src, reach);
    RowReader centres(src, columnRange());
    LineBuffers<Byte> lines(reach.size());
    std::vector<Byte> medians(columnRange().size());
    const auto loadLine = [&](int y, std::span<Byte> line) { transformRow(line, lumaOf, incoming.row(y)); };

    filterBand(dst, [&](int y, std::span<Pixel8> row) {
        hybridMedianRow<1>(lines.around(y, loadLine), medians.data(), std::ssize(medians));
        transformRow(row, withLuma, centres.row(y), medians.data());
    });
}

}  // namespace qv::median
