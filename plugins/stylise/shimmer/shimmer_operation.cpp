#include "plugins/stylise/shimmer/shimmer_operation.h"

namespace qv::shimmer {
namespace {

/// Reads rows of a picture through the haze, which each pixel follows by a weight of its own. Serves one thread.
class HazeReader {
public:
    HazeReader(const VectorMap& haze, Interval columns)
        : haze_(haze),
          columns_(columns),
          upper_(haze, {columns.first, columns.end + 1}),
          lower_(haze, {columns.first, columns.end + 1}),
          from_(columns.size()),
          to_(columns.size()) {}

    void readNearest(const FilteredSampler& picture, int y, const float* weights, SampleTarget out) {
        sampleNearest(picture.source(), displaceRow(y, weights, Vec2::zero), out, Rounding::TowardZero);
    }

    void readBilinear(const FilteredSampler& picture, int y, const float* weights, SampleTarget out) {
        sampleBilinear(picture.source(), displaceRow(y, weights, {0.5f, 0.5f}), out);
    }

    /// The box around the pixel's centre as its own vector and those of three neighbours move it. No weight is
    /// negative, so the four keep their order and it is enough to move the centre by their least and their greatest.
    void readAreas(const FilteredSampler& picture, int y, const float* weights, SampleTarget out) {
        const Vec2 *above = upper_.row(y), *below = lower_.row(y + 1);
        const auto corner = [=, left = columns_.first](auto pick) {
            return [=](int i) {
                const auto extreme = [&](float Vec2::*axis) {
                    return pick(pick(above[i].*axis, above[i + 1].*axis), pick(below[i].*axis, below[i + 1].*axis));
                };
                const Vec2 centre{float(left + i) + 0.5f, float(y) + 0.5f};
                return centre + Vec2{extreme(&Vec2::x), extreme(&Vec2::y)} * weights[i];
            };
        };
        from_.place(corner([](float a, float b) { return std::min(a, b); }));
        to_.place(corner([](float a, float b) { return std::max(a, b); }));
        picture.mip().sample(Footprints::ofBoxes(from_.points(), to_.points()), out);
    }

private:
    /// Moves the point of each pixel that lies `inset` from its top left corner.
    Points displaceRow(int y, const float* weights, Vec2 inset) {
        from_.place([=, left = columns_.first, haze = haze_.pixelAt(columns_.first, y)](int i) {
            return Vec2{float(left + i), float(y)} + haze[i] * weights[i] + inset;
        });
        return from_.points();
    }

    const VectorMap& haze_;
    Interval columns_;
    RowReader<Vec2> upper_, lower_;
    PointRow from_, to_;
};

template <class WeightAt>
void fillWeights(std::vector<float>& weights, WeightAt weightAt) {
    simd::dispatch([weightAt, out = weights.data(), count = weights.size()] {
        for (std::size_t i = 0; i < count; ++i) out[i] = weightAt(i);
    });
}

}  // namespace

void ShimmerOperation::start(const Map8& src, Map8& dst) {
    if (!allocate(haze_, Map(dst.width(), dst.height()))) return;
    haze_.setEdgeModes(EdgeMode::Wrap, EdgeMode::Wrap);
    runStep(*this, haze_.extent(), HazeGenerator(settings_.haze), haze_);

    source_.emplace(src, settings_.filter, abort);
    if (matte_.hasPixels() && settings_.matteProcessing == MatteProcessing::Distorted)
        distortedMatte_.emplace(matte_, settings_.filter, abort);
}

template <class Read>
void ShimmerOperation::renderRows(Map8& dst, Read read) const {
    constexpr float overWhiteSum = 1.0f / 765;
    const float full = settings_.displacement * settings_.haze.downsample * settings_.haze.downsample;
    const Interval columns = columnRange();
    HazeReader haze(haze_, columns);
    RowReader<Pixel8> matteRows(matte_, columns);
    ColourRow seenMatte(distortedMatte_ ? columns.size() : 0);
    std::vector<float> weights(columns.size(), full);

    const auto weighByDistortedMatte = [&](int y) {
        std::ranges::fill(weights, 1.0f);
        (haze.*read)(*distortedMatte_, y, weights.data(), seenMatte);
        fillWeights(weights, [&, full](int i) { return seenMatte[i].colourSum() * full * overWhiteSum; });
    };
    const auto weighByMatte = [&](const Pixel8* matte) {
        // The two differ in their rounding only, but that is enough to choose another nearest pixel.
        if (settings_.filter.mode == FilterMode::Nearest)
            fillWeights(weights, [=](int i) { return matte[i].greyMean() * full * oneOver255; });
        else
            fillWeights(weights, [=](int i) { return float(matte[i].colourSum()) * full * overWhiteSum; });
    };

    forEachRow([&](int y) {
        if (distortedMatte_)
            weighByDistortedMatte(y);
        else if (matte_.hasPixels())
            weighByMatte(matteRows.row(y));
        (haze.*read)(*source_, y, weights.data(), dst.pixelAt(columns.first, y));
    });
}

void ShimmerOperation::processBand(const Map8& /*src*/, Map8& dst) {
    switch (settings_.filter.mode) {
        case FilterMode::Nearest: return renderRows(dst, &HazeReader::readNearest);
        case FilterMode::Bilinear: return processBandBilinear(dst);
        case FilterMode::Mip: return processBandMip(dst);
    }
}

void ShimmerOperation::processBandBilinear(Map8& dst) const { renderRows(dst, &HazeReader::readBilinear); }

void ShimmerOperation::processBandMip(Map8& dst) const { renderRows(dst, &HazeReader::readAreas); }

void ShimmerOperation::finish(const Map8& /*src*/, Map8& /*dst*/) {
    haze_.release();
    source_.reset();
    distortedMatte_.reset();
}

}  // namespace qv::shimmer
