/*
 * Turns a matte into blurred levels and a curve table to go with them. `start` fills the table,
 * stretches the matte between the clip levels and blurs the result; `finish` releases both maps.
 * `sampleMatteRect` reads a map of levels between its pixels.
 */
#include "filters/matte_warp/matte_processor.h"

#include "filters/matte_warp/separable_filter.h"
#include "imaging/sampling.h"

namespace qv {
namespace {

bool needsUnblurredLevels(MatteProcessing processing) {
    return processing == MatteProcessing::HaloInner || processing == MatteProcessing::HaloOuter;
}

}  // namespace

CurveTable makeCurveTable(MatteProcessing processing, float hardness) {
    BiasCurve bias;
    bias.set(-std::clamp(hardness, 0.0f, 1.0f));
    const auto power = [&](double t) { return toLevel(255.5 * std::pow(t, double(bias.exponent))); };
    const auto entry = [&](int level) {
        switch (processing) {
            case MatteProcessing::Shrink: return power(level / 255.0);
            // Shrink mirrored: with an exponent of 2, level 128 would shrink to 64 and grow to
            // 192.
            case MatteProcessing::Grow: return 255 - power(1 - level / 255.0);
            // Symmetric about the middle: 127 and 128 both give 127 / 127 = 1, so `power` gets 0,
            // while levels 0 and 255 give it 1.
            default: return 255 - power(1 - std::min(level, 255 - level) / 127.0);
        }
    };
    CurveTable table;
    for (int level = 0; level <= 255; ++level) table[level] = entry(level);
    return table;
}

template <class Dst>
void BasicMatteProcessor<Dst>::start() {
    const Map8& matte = this->input();
    table_ = makeCurveTable(settings_.processing, settings_.hardness);

    KernelPair kernels;
    kernels.setGaussian(std::min(settings_.size.x * this->scaleY(), 2 * float(this->width())), settings_.size.y, 255);
    SeparableFilterStage blur(std::move(kernels));

    // The work maps are computed by pixel index, and only then moved to where the matte lies.
    Map8 stored = matte.view();
    stored.place(0, 0);
    if (!this->allocate(levels_, stored)) return;
    // Only halos need the unblurred levels as well. Otherwise `filtered_` views `levels_`, and the
    // blur writes over its own source.
    if (!needsUnblurredLevels(settings_.processing))
        filtered_ = levels_.view();
    else if (!this->allocate(filtered_, stored))
        return;
    for (IntMap* map : {&levels_, &filtered_}) map->setEdgeColour(matte.edgeColour().colourSum() / 3);

    const Rect needed{matte.xAxis.mapRange(this->region().x), matte.yAxis.mapRange(this->region().y)};
    MatteLevelsOperation clip(settings_.channel, toLevel(settings_.clip.min * 255), toLevel(settings_.clip.max * 255));
    // Clipping covers the blur's whole reach, not just the needed area, because the blur also
    // reads levels around it.
    runStep(*this, blur.reach(needed, stored), clip, stored, levels_);
    runStep(*this, needed, blur, levels_, filtered_);

    for (IntMap* map : {&levels_, &filtered_}) map->setOrigin(matte.xAxis.origin, matte.yAxis.origin);
}

template <class Dst>
void BasicMatteProcessor<Dst>::finish() {
    levels_.release();
    filtered_.release();
}

// The members are defined in a source file, so each destination type must be instantiated here to
// link.
template class BasicMatteProcessor<IntMap>;
template class BasicMatteProcessor<Map8>;

void MatteProcessor::applyCurve() {
    writeBand([](int level) { return level; });
}

// Reads bilinearly at the rectangle's centre alone, so its size has no effect: 2 to 6 reads at 4,
// just as 3 to 5 does.
float sampleMatteRect(const IntMap& matte, float x0, float y0, float x1, float y1) {
    const AxisPosition x = locateOnAxis(matte.xAxis, (x0 + x1) * 0.5f);
    const AxisPosition y = locateOnAxis(matte.yAxis, (y0 + y1) * 0.5f);
    const auto level = [&](int ix, int iy) {
        return float(ix == Axis::outside || iy == Axis::outside ? matte.edgeColour() : *matte.pixelAddress(ix, iy));
    };
    const auto along = [&](int iy) {
        return lerp(level(x.neighbours.lower, iy), level(x.neighbours.upper, iy), x.fraction);
    };
    return lerp(along(y.neighbours.lower), along(y.neighbours.upper), y.fraction);
}

}  // namespace qv
