/*
 * Reads runs of points from a picture, a vector of them at a time. A sampler builds its pyramid
 * once, at construction, and for Mip alone; after that `sample` needs only the mode. Point reads
 * in Mip take the bilinear path and leave the pyramid to callers of `mip`.
 */
#include "filters/matte_warp/filtered_sampler.h"

#include "filters/matte_warp/lane_sampler.h"

namespace qv {

void sampleNearest(const Map8& source, Points points, SampleTarget out, Rounding rounding) {
    simd::dispatch([&]<int N>(simd::Lanes<N> width) {
        const lanes::Reader<N> reader(source);
        const auto whole = [rounding](simd::Floats<N> position) {
            // Limiting comes first, since NaN and huge values have no integer: NaN becomes 0, the
            // others stop at 2^30 either way. At -0.5, Down then gives -1 and TowardZero 0.
            position = lanes::limited(position);
            return rounding == Rounding::Down ? simd::floorToInt(position) : simd::convert<std::int32_t>(position);
        };
        simd::forEachGroup(width, points.count, [&, points, out](auto group) {
            lanes::put(group, out, reader.pixelsAt(whole(group.load(points.x)), whole(group.load(points.y))));
        });
    });
}

void sampleBilinear(const Map8& source, Points points, SampleTarget out) {
    simd::dispatch([&]<int N>(simd::Lanes<N> width) {
        const lanes::Reader<N> reader(source);
        simd::forEachGroup(width, points.count, [&, points, out](auto group) {
            lanes::put(group, out, reader.bilinear(group.load(points.x), group.load(points.y)));
        });
    });
}

FilteredSampler::FilteredSampler(const Map8& source, FilterSettings settings, AbortRecord* abort)
    : source_(source.view()), mode_(settings.mode) {
    if (mode_ == FilterMode::Mip) mip_.emplace(source, abort).footprintScale = settings.footprintScale;
}

void FilteredSampler::sample(Points points, SampleTarget out) const {
    if (mode_ == FilterMode::Nearest)
        sampleNearest(source_, points, out);
    else
        sampleBilinear(source_, points, out);
}

}  // namespace qv
