#include "filters/matte_warp/separable_filter.h"

#include "imaging/copy.h"
#include "imaging/kernel.h"

namespace qv {
namespace {

using Level = IntMap::Element;

/// For each tap, the line of samples that it weighs: a row shifted by a pixel each time, or successive rows.
using TapLines = const Level* const*;

/// The sums of `Count` vectors of neighbouring pixels. They stay in registers over all the taps, and there are enough
/// of them that no addition waits for another.
template <int Lanes, int Count>
class PixelBlock {
public:
    static constexpr int size = Lanes * Count;

    explicit PixelBlock(int x) : x_(x) {}

    void dotTaps(TapLines lines, std::span<const float> taps) {
        for (std::size_t k = 0; k < taps.size(); ++k) add(taps[k], lines[k]);
    }

    void dotTapsSymmetric(TapLines lines, std::span<const float> taps) {
        const std::size_t centre = taps.size() / 2;
        add(taps[centre], lines[centre]);
        for (std::size_t k = 0; k < centre; ++k) add(taps[k], lines[k], lines[2 * centre - k]);
    }

    /// Each sum is rounded to a `Precision` before it is rounded to a level.
    template <class Precision>
    void storeClamped(Level* line, int low, int high) const {
        for (int i = 0; i < Count; ++i) {
            const auto rounded = simd::convert<Level>(simd::convert<Precision>(sums_[i]) + Precision(0.5));
            simd::store(line + x_ + i * Lanes, simd::clamp(rounded, low, high));
        }
    }

private:
    using Sums = simd::Vector<double, Lanes>;

    template <class... Lines>
    void add(double tap, Lines... lines) {
        for (int i = 0; i < Count; ++i) {
            const auto levels = (simd::load<simd::Ints<Lanes>>(lines + x_ + i * Lanes) + ...);
            // Lane by lane this becomes one instruction; of `convert` GCC makes four.
            sums_[i] += simd::generate<Sums>([&](int lane) { return levels[lane]; }) * tap;
        }
    }

    int x_;
    Sums sums_[Count] = {};
};

void prefetch(const Level* line, Interval positions) {
    constexpr int levelsPerCacheLine = 64 / sizeof(Level);
    for (int x = positions.first; x < positions.end; x += levelsPerCacheLine) __builtin_prefetch(line + x);
}

enum class PassDirection { Rows, Columns };

/// The column pass takes the source's columns as they are stored: it must be placed over the region.
class SeparablePass final : public Operation<IntMap> {
public:
    SeparablePass(const KernelTaps& kernel, PassDirection direction)
        : kernel_(kernel), direction_(direction), symmetric_(kernel.isSymmetric()) {}

private:
    void processBand(const IntMap& src, IntMap& dst) override {
        if (direction_ == PassDirection::Rows)
            filterRows(src, dst);
        else
            filterColumns(src, dst);
    }

    void filterRows(const IntMap& src, IntMap& dst) const {
        const Interval columns = columnRange();
        RowReader<Level> reader(src, columns.widened(kernel_.radius()));
        std::vector<const Level*> lines(kernel_.taps.size());
        forEachRow([&](int y) {
            for (const Level* samples = reader.row(y); auto& line : lines) line = samples++;
            convolve<double>(lines.data(), {0, columns.size()}, dst.pixelAt(columns.first, y));
        });
    }

    /// In tiles, whose rows share nearly all of their samples while those are still in the cache.
    void filterColumns(const IntMap& src, IntMap& dst) const {
        constexpr int tileWidth = 1024;
        constexpr int tileHeight = 16;
        const Interval columns = columnRange();
        const Interval rows = threadBand();
        if (rows.empty()) return;

        const std::vector<Level> edgeRow(columns.size(), src.edgeColour());
        std::vector<const Level*> lines;
        for (int y = rows.first - kernel_.radius(); y < rows.end + kernel_.radius(); ++y) {
            const Level* row = src.resolvedPixel(columns.first, y);
            lines.push_back(row ? row : edgeRow.data());
        }

        for (int top = rows.first; top < rows.end && !poll(); top += tileHeight) {
            for (int left = 0; left < columns.size(); left += tileWidth) {
                const Interval tile{left, std::min(left + tileWidth, columns.size())};
                for (int y = top; y < std::min(top + tileHeight, rows.end); ++y) {
                    const std::size_t first = y - rows.first;
                    // Among so many lines, the processor does not foresee which one comes next.
                    if (const std::size_t next = first + kernel_.taps.size(); next < lines.size())
                        prefetch(lines[next], tile);
                    convolve<float>(&lines[first], tile, dst.pixelAt(columns.first, y));
                }
            }
        }
    }

    template <class Precision>
    void convolve(TapLines lines, Interval positions, Level* out) const {
        const auto compute = [&](auto block) {
            if (symmetric_)
                block.dotTapsSymmetric(lines, kernel_.taps);
            else
                block.dotTaps(lines, kernel_.taps);
            block.template storeClamped<Precision>(out, 0, 255);
        };
        simd::dispatch([&](auto lanes) {
            using Block = PixelBlock<lanes / 2, 8>;
            int x = positions.first;
            for (; x + Block::size <= positions.end; x += Block::size) compute(Block(x));
            for (; x < positions.end; ++x) compute(PixelBlock<1, 1>(x));
        });
    }

    const KernelTaps& kernel_;
    PassDirection direction_;
    bool symmetric_;
};

}  // namespace

void KernelTaps::setGaussian(float size, float peak) {
    constexpr float smallestSize = 0.4f;
    constexpr float largestSize = 4096;
    constexpr int stepsPerPixel = 10;

    taps.clear();
    if (size < smallestSize) return;
    size = std::min(size, largestSize);
    const int r = ceilToInt(size);
    const GaussianKernel gaussian(stepsPerPixel, peak > 2 ? float(std::sqrt(std::log(peak / 2.0))) / size : 0);

    taps.resize(2 * r + 1);
    float sum = taps[r] = 2 * gaussian.integrate(0, 0.5f);
    for (int i = 1; i <= r; ++i) {
        taps[r - i] = taps[r + i] = gaussian.integrate(float(i) - 0.5f, float(i) + 0.5f);
        sum += 2 * taps[r + i];
    }
    for (float& tap : taps) tap /= sum;
}

void SeparableFilterStage::start(const IntMap& src, IntMap& dst) {
    const auto runPass = [&](const KernelTaps& kernel, PassDirection direction, Rect area, const IntMap& in,
                             IntMap& out) {
        if (kernel.taps.empty())
            runStep(*this, area, CopyOperation<IntMap>(), in, out);
        else
            runStep(*this, area, SeparablePass(kernel, direction), in, out);
    };
    if (region().empty()) return;

    // The region's columns of the source's stored rows. Read through the source's own vertical axis, each filtered row
    // also stands for its repetitions beyond the crop window, however far the taps reach.
    Map shape(region().x.size(), 0);
    shape.place(region().x.first, 0);
    shape.yAxis = src.yAxis;
    shape.yAxis.offset = 0;
    IntMap between;
    if (!allocate(between, shape)) return;
    between.setEdgeColour(src.edgeColour());

    IntMap storedRows = src.view();
    storedRows.setOrigin(src.xAxis.origin, 0);
    runPass(kernels_.x, PassDirection::Rows, {region().x, reach(region(), src).y}, storedRows, between);
    runPass(kernels_.y, PassDirection::Columns, region(), between, dst);
}

}  // namespace qv
