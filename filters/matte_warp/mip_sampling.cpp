// How a `MipImage` is read: a batch of samples at a time, and the batch level by level.
//
// Finding a sample's level and then reading it there would be one long chain of dependent steps with a branch in the
// middle. Apart, both loops keep the processor busy, and a level is read once however the lanes share it.
#include "filters/matte_warp/lane_sampler.h"
#include "filters/matte_warp/mip_image.h"
#include "imaging/simd_maths.h"

namespace qv {
namespace {

using lanes::Colours;
using lanes::Floats;

/// Where a vector of samples reads.
template <int N>
struct Probe {
    Floats<N> x, y;
    /// A level, and the fraction of the way to the next. The level count itself stands for the whole image.
    Floats<N> depth;
};

/// Takes a coordinate of the source to 0..1 across its crop window, which is what the further levels hold.
struct Normaliser {
    float start, scale;

    explicit Normaliser(const Axis& axis)
        : start(float(axis.first) + axis.originF), scale(safeReciprocal(float(axis.count))) {}

    template <class V>
    V operator()(V position) const {
        return (position - start) * scale;
    }
};

template <int N>
class BatchReader {
public:
    explicit BatchReader(const MipImage& mip) : mip_(mip), across_(mip.level(0).xAxis), down_(mip.level(0).yAxis) {}

    /// Reads `count` samples; `probeOf(group)` says where.
    template <class ProbeOf>
    void read(int count, SampleTarget out, ProbeOf probeOf) {
        for (int first = 0; first < count; first += batchSize) {
            const int size = std::min(count - first, batchSize);
            const auto forEachGroup = [&](auto work) {
                simd::forEachGroup(simd::Lanes<N>{}, size, [&](simd::Group<N> group) {
                    work(simd::Group<N>{first + group.first, group.count}, group.first / N);
                });
            };
            forEachGroup([&](auto group, int slot) { probes_[slot] = probeOf(group); });
            readBatch(std::span(probes_, (size + N - 1) / N));
            forEachGroup([&](auto group, int slot) { lanes::put(group, out, colours_[slot]); });
        }
    }

private:
    /// Its probes and colours take 7 KB, which leaves most of the first cache to the pixels.
    static constexpr int batchSize = 256;

    using Probes = std::span<const Probe<N>>;

    void readBatch(Probes probes) {
        const Range depths = depthsOf(probes);
        const int finest = toInt(depths.min), coarsest = ceilToInt(depths.max);
        for (int index = finest; index <= std::min(coarsest, mip_.levelCount() - 1); ++index)
            readLevel(probes, index, index == finest);
        if (coarsest == mip_.levelCount()) readWholeImage(probes);
    }

    static Range depthsOf(Probes probes) {
        Floats<N> least = probes[0].depth, most = least;
        for (const Probe<N>& probe : probes) {
            least = simd::min(least, probe.depth);
            most = simd::max(most, probe.depth);
        }
        Range range = Range::empty;
        for (int i = 0; i < N; ++i) range = {std::min(range.min, least[i]), std::max(range.max, most[i])};
        return range;
    }

    /// Levels come from fine to coarse, so a sample first takes its own level's colour and is then blended with the
    /// next.
    void readLevel(Probes probes, int index, bool isFinest) {
        const Map8& level = mip_.level(index);
        const lanes::Reader<N> reader(level);
        const Vec2 size{float(level.width()), float(level.height())};
        for (std::size_t slot = 0; slot < probes.size(); ++slot) {
            const auto& [x, y, depth] = probes[slot];
            const Floats<N> share = depth - float(index - 1);
            if (!simd::any((share > 0) & (depth < float(index + 1)))) continue;
            Colours<N> colours = reader.bilinear(index ? across_(x) * size.x : x, index ? down_(y) * size.y : y);
            if (!isFinest) colours.replace(share < 1, colours_[slot].lerp(colours, simd::max(share, Floats<N>{})));
            colours_[slot] = colours;
        }
    }

    /// The last level's one pixel stands for the whole window.
    void readWholeImage(Probes probes) {
        const Map8& level = mip_.level(mip_.levelCount() - 1);
        const lanes::Reader<N> reader(level);
        const auto coordinate = [](const Axis& axis, Floats<N> normalised) {
            return simd::floorToInt(lanes::limited(normalised)) + (axis.first + axis.origin);
        };
        for (std::size_t slot = 0; slot < probes.size(); ++slot) {
            const auto& [x, y, depth] = probes[slot];
            const auto pixels = reader.pixelsAt(coordinate(level.xAxis, across_(x)), coordinate(level.yAxis, down_(y)));
            colours_[slot].replace(depth == float(mip_.levelCount()), Colours<N>::of(pixels));
        }
    }

    const MipImage& mip_;
    Normaliser across_, down_;
    Probe<N> probes_[batchSize / N];
    Colours<N> colours_[batchSize / N]{};
};

template <class V>
std::pair<V, V> minMax4(V a, V b, V c, V d) {
    return {simd::min(simd::min(a, b), simd::min(c, d)), simd::max(simd::max(a, b), simd::max(c, d))};
}

/// One axis of the boxes around four corners.
template <class V>
struct Extent {
    V centre, size;

    Extent(V a, V b, V c, V d) {
        const auto [low, high] = minMax4(a, b, c, d);
        centre = (low + high) * 0.5f;
        size = high - low;
    }
};

}  // namespace

void MipImage::sample(const Footprints& footprints, SampleTarget out) const {
    simd::dispatch([&]<int N>(simd::Lanes<N>) {
        // A size that is not a number counts as 1.
        const auto depthOf = [last = float(levelCount() - 1), whole = largestDimension(),
                              lodScale = lodScale_](Floats<N> size) {
            const auto reduced = size > 1;
            if (!simd::any(reduced)) return Floats<N>{};
            const Floats<N> depth = last * simd::log((reduced & (size < whole)) ? size : 1) * lodScale;
            return (reduced & (size >= whole)) ? last + 1 : (depth < last ? depth : last);
        };
        BatchReader<N>(*this).read(footprints.count(), out, [footprints, depthOf, scale = footprintScale](auto group) {
            const auto& [a, b, c, d] = footprints.corners;
            const Extent x(group.load(a.x), group.load(b.x), group.load(c.x), group.load(d.x));
            const Extent y(group.load(a.y), group.load(b.y), group.load(c.y), group.load(d.y));
            return Probe<N>{lanes::limited(x.centre), lanes::limited(y.centre),
                            depthOf(simd::max(x.size, y.size) * scale)};
        });
    });
}

void MipImage::sample(Points centres, float footprint, SampleTarget out) const {
    const float size = footprint * footprintScale;
    const auto last = float(levelCount() - 1);
    float depth = 0;
    if (size > 1)
        depth = size >= largestDimension() ? last : std::min(float(std::log(double(size))) * lodScale_ * last, last);

    simd::dispatch([&]<int N>(simd::Lanes<N>) {
        BatchReader<N>(*this).read(centres.count, out, [centres, depths = simd::splat<Floats<N>>(depth)](auto group) {
            return Probe<N>{lanes::limited(group.load(centres.x)), lanes::limited(group.load(centres.y)), depths};
        });
    });
}

}  // namespace qv
