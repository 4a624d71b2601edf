// How a `MipImage` is read.
#include "filters/matte_warp/lane_sampler.h"
#include "filters/matte_warp/mip_image.h"
#include "imaging/simd_maths.h"

namespace qv {
namespace {

using lanes::Colours;
using lanes::Floats;
using lanes::Ints;

template <int N>
class PyramidReader {
public:
    explicit PyramidReader(const MipImage& mip)
        : mip_(mip),
          source_(mip.level(0)),
          across_(mip.level(0).xAxis),
          down_(mip.level(0).yAxis),
          lastLevel_(mip.levelCount() - 1) {}

    /// Footprints of one size: level `finer`, and `fraction` of the way to the next.
    Colours<N> between(Floats<N> x, Floats<N> y, int finer, Floats<N> fraction) const {
        Colours<N> colours = bilinear(finer, x, y);
        if (simd::any(fraction > 0)) colours = colours.lerp(bilinear(finer + 1, x, y), fraction);
        return colours;
    }

    /// A size to each lane. One that is not a number counts as 1.
    Colours<N> over(Floats<N> x, Floats<N> y, Floats<N> size) const {
        const Ints<N> reduced = size > 1;
        if (!simd::any(reduced)) return source_.bilinear(x, y);

        const Floats<N> logarithm = simd::log(simd::min(reduced ? size : 1, simd::splat<Floats<N>>(0x1p30f)));
        const Floats<N> place =
            simd::min(float(lastLevel_) * logarithm * mip_.lodScale(), simd::splat<Floats<N>>(float(lastLevel_)));
        const Ints<N> finer = simd::convert<std::int32_t>(place);
        const Floats<N> fraction = place - simd::convert<float>(finer);

        // Neighbours mostly agree on their level, and then this is one turn.
        Colours<N> colours{};
        const Ints<N> whole = reduced & (size >= mip_.largestDimension());
        for (Ints<N> pending = ~whole; simd::any(pending);) {
            const int level = finer[simd::firstTrue(pending)];
            const Ints<N> chosen = pending & (finer == level);
            colours.replace(chosen, between(x, y, level, chosen ? fraction : 0));
            pending &= ~chosen;
        }
        if (simd::any(whole)) colours.replace(whole, lastLevelAt(x, y));
        return colours;
    }

private:
    /// Takes a coordinate of the source to 0..1 across its crop window, which is what the further levels hold.
    struct Normaliser {
        float start, scale;

        explicit Normaliser(const Axis& axis)
            : start(float(axis.first) + axis.originF), scale(safeReciprocal(float(axis.count))) {}
        Floats<N> operator()(Floats<N> position) const { return (position - start) * scale; }
    };

    Colours<N> bilinear(int index, Floats<N> x, Floats<N> y) const {
        if (index == 0) return source_.bilinear(x, y);
        const Map8& level = mip_.level(index);
        return lanes::Reader<N>(level).bilinear(across_(x) * float(level.width()), down_(y) * float(level.height()));
    }

    /// One pixel stands for the whole window.
    Colours<N> lastLevelAt(Floats<N> x, Floats<N> y) const {
        const Map8& level = mip_.level(lastLevel_);
        const auto coordinate = [](const Axis& axis, Floats<N> normalised) {
            return simd::floorToInt(lanes::limited(normalised)) + (axis.first + axis.origin);
        };
        return Colours<N>::of(
            lanes::Reader<N>(level).pixelsAt(coordinate(level.xAxis, across_(x)), coordinate(level.yAxis, down_(y))));
    }

    const MipImage& mip_;
    lanes::Reader<N> source_;
    Normaliser across_, down_;
    int lastLevel_;
};

/// One axis of the boxes around four corners.
template <class V>
struct Extent {
    V centre, size;

    Extent(V a, V b, V c, V d) {
        const V low = simd::min(simd::min(a, b), simd::min(c, d)), high = simd::max(simd::max(a, b), simd::max(c, d));
        centre = (low + high) * 0.5f;
        size = high - low;
    }
};

}  // namespace

void MipImage::sample(const Footprints& footprints, SampleTarget out) const {
    simd::dispatch([&]<int N>(simd::Lanes<N> width) {
        const PyramidReader<N> pyramid(*this);
        simd::forEachGroup(width, footprints.count(), [&, footprints, out, scale = footprintScale](auto group) {
            const auto& [a, b, c, d] = footprints.corners;
            const Extent x(group.load(a.x), group.load(b.x), group.load(c.x), group.load(d.x));
            const Extent y(group.load(a.y), group.load(b.y), group.load(c.y), group.load(d.y));
            lanes::put(group, out, pyramid.over(x.centre, y.centre, simd::max(x.size, y.size) * scale));
        });
    });
}

void MipImage::sample(Points centres, float footprint, SampleTarget out) const {
    const float size = footprint * footprintScale;
    const auto lastLevel = float(levelCount() - 1);
    float place = 0;
    if (size > 1)
        place = size >= largestDimension() ? lastLevel
                                           : std::min(float(std::log(double(size))) * lodScale_ * lastLevel, lastLevel);
    const int finer = toInt(place);

    simd::dispatch([&]<int N>(simd::Lanes<N> width) {
        const PyramidReader<N> pyramid(*this);
        const auto fraction = simd::splat<Floats<N>>(place - float(finer));
        simd::forEachGroup(width, centres.count, [&, centres, out](auto group) {
            lanes::put(group, out, pyramid.between(group.load(centres.x), group.load(centres.y), finer, fraction));
        });
    });
}

}  // namespace qv
