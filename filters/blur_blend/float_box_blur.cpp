#include "filters/blur_blend/float_box_blur.h"

#include <vector>

#include "filters/blur_blend/box_pass.h"

namespace qv {
namespace {

/// A box that slides by a running sum of its full taps and, where it has a fraction, the tap before them.
struct SlidingBox : BoxShape {
    explicit SlidingBox(float radius) : BoxShape(radius), excess(hasFraction() ? 1 - f : 0) {}

    /// What the running sum holds at position `p`. The next step drops `first` and takes in `end`.
    Interval taps(int p) const { return {p - r - hasFraction(), p + r + 1}; }
    float normaliser() const { return 1 / (float(2 * r + 1) + 2 * f); }

    /// The box's weighted sum at this position; `sum` moves on to the next.
    float slide(float& sum, float entering, float leaving) const {
        const float weighted = sum + entering * f - leaving * excess;
        sum += entering - leaving;
        return weighted;
    }

    /// By how much the running sum overrates its first tap.
    float excess;
};

}  // namespace

void FloatBoxBlur::start(const FloatMap& src, FloatMap& dst) {
    dst.copyEdgeModes(src);
    setRegion(dst.extent());
    if (rowSums_.hasPixels() || allocate(rowSums_, dst.writtenView())) setStageCount(2 * passCount_);
}

void FloatBoxBlur::processBand(const FloatMap& src, FloatMap& dst) {
    if (stageIndex() % 2 == 0)
        floatBlurRows(stageIndex() == 0 ? src : dst);
    else
        floatBlurColumns(dst);
}

void FloatBoxBlur::floatBlurRows(const FloatMap& src) {
    const SlidingBox box(radius_.x);
    const Interval columns = columnRange();
    const Interval taps = box.taps(columns.first);
    RowReader<float> reader(src, {taps.first, taps.end + columns.size()});

    forEachRow([&, box](int y) {
        const float* leaving = reader.row(y);
        const float* entering = leaving + taps.size();
        float sum = 0;
        for (const float* tap = leaving; tap != entering; ++tap) sum += *tap;
        for (float& out : rowSums_.row(columns, y)) out = box.slide(sum, *entering++, *leaving++);
    });
}

/// With a running sum for each column, so that this pass too walks memory row by row.
void FloatBoxBlur::floatBlurColumns(FloatMap& dst) const {
    const Interval columns = threadShare(columnRange());
    const Interval rows = region().y;
    if (columns.empty()) return;

    const SlidingBox box(radius_.y);
    const float scale = SlidingBox(radius_.x).normaliser() * box.normaliser();
    RowReader<float> leavingRows(rowSums_, columns);
    RowReader<float> enteringRows(rowSums_, columns);
    std::vector<float> sums(columns.size());

    const Interval firstTaps = box.taps(rows.first);
    for (int y = firstTaps.first; y < firstTaps.end && !poll(); ++y) {
        const float* entering = enteringRows.row(y);
        for (float& sum : sums) sum += *entering++;
    }
    for (int y = rows.first; y < rows.end && !poll(); ++y) {
        const float* leaving = leavingRows.row(box.taps(y).first);
        const float* entering = enteringRows.row(box.taps(y).end);
        simd::dispatch([=, sum = sums.data(), out = dst.row(columns, y)] {
            QV_INDEPENDENT_ITERATIONS
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = box.slide(sum[i], entering[i], leaving[i]) * scale;
        });
    }
}

}  // namespace qv
