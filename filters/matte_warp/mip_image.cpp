#include "filters/matte_warp/mip_image.h"

#include "imaging/operation.h"
#include "imaging/random.h"

namespace qv {
namespace {

/// From -1 to 1.
float hashNoise(int n) { return 1 - float(noiseHash(std::uint32_t(n))) / 0x1p30f; }

/// How one axis is halved: in blocks of two pixels, of which one takes a third pixel when the count is odd. That
/// block's place is a hash of the count, so that the levels do not all lean the same way.
class Halving {
public:
    Halving(const Axis& axis, int seed) : window_(axis.window()), size_(std::max(axis.count / 2, 1)) {
        oddBlock_ = axis.count % 2 ? toInt((hashNoise(axis.count + seed) + 1) * float(size_ - 1) * 0.5f) : size_;
    }

    int size() const { return size_; }
    /// `size()` when there is none.
    int oddBlock() const { return oddBlock_; }
    Interval block(int i) const { return {start(i), std::min(start(i + 1), window_.end)}; }

private:
    int start(int i) const { return window_.first + 2 * i + (i > oddBlock_); }

    Interval window_;
    int size_;
    int oddBlock_;
};

Pixel8 averageOf(const Map8& map, const Rect& block) {
    Pixel4f sum{};
    for (int y = block.y.first; y < block.y.end; ++y)
        for (int x = block.x.first; x < block.x.end; ++x) sum = sum + Pixel4f::fromPixel8(*map.pixelAddress(x, y));
    const auto area = float(block.x.size() * block.y.size());
    return Pixel8::fromPixel4f({sum.a / area, sum.r / area, sum.g / area, sum.b / area});
}

/// The same for `count` blocks of 2 x 2, with two channels to a word: a sum of four bytes fits 16 bits.
void averageSquares(const Pixel8* upper, const Pixel8* lower, Pixel8* out, int count) {
    simd::dispatch([=] {
        constexpr std::uint32_t mask = 0x00FF00FF;
        QV_INDEPENDENT_ITERATIONS
        for (std::ptrdiff_t i = 0, end = count; i < end; ++i) {
            const auto average = [&](int shift) {
                const auto of = [&](Pixel8 p) { return p.word >> shift & mask; };
                const auto sum = of(upper[2 * i]) + of(upper[2 * i + 1]) + of(lower[2 * i]) + of(lower[2 * i + 1]);
                return (sum >> 2 & mask) << shift;
            };
            out[i].word = average(0) | average(8);
        }
    });
}

class HalveOperation final : public Operation<Map8> {
public:
    explicit HalveOperation(const Map& level) : columns_(level.xAxis, 65536), rows_(level.yAxis, 0) {
        // A smaller level is done before the threads would have started.
        constexpr std::int64_t worthThreads = 1 << 18;
        singleThread = std::int64_t{columns_.size()} * rows_.size() < worthThreads;
    }

    Map halved() const { return {columns_.size(), rows_.size()}; }

private:
    void processBand(const Map8& level, Map8& half) override {
        const int odd = columns_.oddBlock();
        forEachRow([&](int y) {
            for (const Interval run : {Interval{0, odd}, {odd, odd + 1}, {odd + 1, half.width()}})
                averageRun(level, run.clampedTo(half.xAxis.extent()), rows_.block(y), half.pixelAddress(0, y));
        });
    }

    /// The blocks of a run are all of one size.
    void averageRun(const Map8& level, Interval run, Interval rows, Pixel8* row) const {
        if (run.empty()) return;
        const Interval first = columns_.block(run.first);
        if (first.size() == 2 && rows.size() == 2)
            averageSquares(level.pixelAddress(first.first, rows.first), level.pixelAddress(first.first, rows.first + 1),
                           row + run.first, run.size());
        else
            for (int x = run.first; x < run.end; ++x) row[x] = averageOf(level, {columns_.block(x), rows});
    }

    Halving columns_, rows_;
};

bool canBeHalved(const Map8& level) { return level.hasPixels() && std::max(level.xAxis.count, level.yAxis.count) > 1; }

}  // namespace

Map8 halveMap(const Map8& level, AbortRecord* abort) {
    HalveOperation halve(level);
    halve.abort = abort;
    Map8 half;
    if (!half.createLike(halve.halved())) {
        halve.fail();
        return half;
    }
    halve.run(level, half);
    half.copyEdgeModes(level);
    half.setEdgeColour(level.edgeColour());
    return half;
}

void MipImage::assign(const Map8& source) {
    Map8 view = source.view();
    levels_.resize(1);
    levels_[0] = std::move(view);
    buildLevels();
}

void MipImage::setCrop(int x0, int x1, int y0, int y1) {
    levels_[0].setCrop(x0, x1, y0, y1);
    buildLevels();
}

void MipImage::setEdgeModes(EdgeMode modeX, EdgeMode modeY) {
    for (Map8& map : levels_) map.setEdgeModes(modeX, modeY);
}

void MipImage::setEdgeColour(Pixel8 colour) {
    for (Map8& map : levels_) map.setEdgeColour(colour);
}

void MipImage::buildLevels() {
    levels_.resize(1);
    lodScale_ = largestDimension() > 1 ? 1 / float(std::log(double(largestDimension()))) : 0;
    allocFailed_ = false;
    while (canBeHalved(levels_.back()) && !(abort_ && abort_->stopped())) {
        levels_.push_back(halveMap(levels_.back(), abort_));
        allocFailed_ = levels_.back().allocFailed();
    }
    if (allocFailed_) levels_.resize(1);
}

Pixel4f MipImage::sampleRect(float x0, float y0, float x1, float y1) const {
    ColourRow colour(1);
    sample(Footprints::ofBoxes({&x0, &y0, 1}, {&x1, &y1, 1}), colour);
    return colour[0];
}

}  // namespace qv
