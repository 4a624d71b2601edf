// Shrinks, grows or outlines a matte: it is blurred, and a curve then decides which of the blurred levels stay.
#pragma once

#include <array>

#include "filters/matte_warp/matte_levels.h"
#include "filters/matte_warp/multi_pass_processor.h"

namespace qv {

/// In the order of the "Matte Processing" popups. The last two keep the halo inside or outside the unblurred matte.
enum class MatteProcessing { Shrink, Grow, Halo, HaloInner, HaloOuter };

struct MatteSettings {
    MatteProcessing processing = MatteProcessing::Grow;
    LevelsChannel channel = LevelsChannel::Alpha;
    Range clip = Range::unit;  ///< as fractions of full scale
    Vec2 size = Vec2::one;     ///< in pixels; the horizontal one is divided by the run's pixel aspect
    float hardness = 1;        ///< 0 leaves the blur as it is, 1 makes a step of it
};

/// A power curve that is a straight line at 0 and bends either way towards -1 and 1.
struct BiasCurve {
    float exponent = std::numeric_limits<float>::max();

    void set(float v) { *this = v <= -1 ? BiasCurve{} : BiasCurve{v <= 0 ? 1 / (1 + v) : 1 - std::min(v, 1.0f)}; }
};

/// What becomes of each blurred level.
using CurveTable = std::array<int, 256>;
CurveTable makeCurveTable(MatteProcessing processing, float hardness);

/// All but the last step, which says how the finished matte goes into the output.
///
/// Beyond the input's crop window the blurred matte continues by the input's edge modes. A Colour edge counts as the
/// edge colour's grey mean, whatever the channel and the clip levels.
template <class Dst>
class BasicMatteProcessor : public MapToMapProcessor<Map8, Dst> {
public:
    explicit BasicMatteProcessor(const MatteSettings& settings) : settings_(settings) {}

protected:
    /// On every band's thread.
    virtual void applyCurve() = 0;

    /// For `applyCurve`: each pixel of the band gets `compose(finished level, pixel of each of the others)`.
    template <class Compose, class... Others>
    void writeBand(Compose compose, const PixelMap<Others>&... others) const {
        const auto curve = [table = table_.data()](int blurred) { return table[blurred]; };
        const auto plain = [=](int blurred, Others... other) { return compose(curve(blurred), other...); };
        const auto inner = [=](int blurred, int level, Others... other) {
            return compose(curve(blurred) * level / 255, other...);
        };
        const auto outer = [=](int blurred, int level, Others... other) {
            return compose(curve(blurred) - curve(blurred) * level / 255, other...);
        };
        Dst& dst = this->output();
        switch (settings_.processing) {
            case MatteProcessing::HaloInner: return this->transformBand(dst, inner, filtered_, levels_, others...);
            case MatteProcessing::HaloOuter: return this->transformBand(dst, outer, filtered_, levels_, others...);
            default: return this->transformBand(dst, plain, filtered_, others...);
        }
    }

    const MatteSettings& settings() const { return settings_; }

private:
    void start() override;
    void processBand() override { applyCurve(); }
    void finish() override;

    MatteSettings settings_;
    CurveTable table_{};
    IntMap levels_;
    IntMap filtered_;  // a view of `levels_`, where they can be blurred in place
};

extern template class BasicMatteProcessor<IntMap>;
extern template class BasicMatteProcessor<Map8>;

/// Writes levels from 0 to 255.
class MatteProcessor final : public BasicMatteProcessor<IntMap> {
public:
    using BasicMatteProcessor::BasicMatteProcessor;

private:
    void applyCurve() override;
};

/// The bilinear level of a matte at the centre of a rectangle. Unlike the map's own `sampleRect`, it keeps fractions.
float sampleMatteRect(const IntMap& matte, float x0, float y0, float x1, float y1);

}  // namespace qv
