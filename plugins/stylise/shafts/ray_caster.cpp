#include "plugins/stylise/shafts/ray_caster.h"

namespace qv::shafts {
namespace {

/// Boxes are cut back to one step beyond the colour map, and have a tap beyond that.
constexpr int overhang = 2;
/// Lets loops run on to the end of a vector.
constexpr int slack = 8;
constexpr int sumBytes = sizeof(Pixel4i);

/// Shortens the rays that run along the pixels' longer side.
float shorteningOf(Point delta, float aspect) {
    if (aspect == 1 || delta == Point{0, 0}) return 1;
    const Vec2 v{float(delta.x), float(delta.y)};
    const float share = std::sqrt(std::abs(aspect < 1 ? v.x : v.y) / v.length());
    return 1 - share + (aspect < 1 ? share * aspect : share / aspect);
}

/// The four channels of a sum of pixels. Sums wrap around; the difference of two is right all the same.
using Sum = simd::Vector<std::uint32_t, 4>;

Sum widen(Pixel8 pixel) {
    const __m128i zero = _mm_setzero_si128(), bytes = _mm_cvtsi32_si128(int(pixel.word));
    return reinterpret_cast<Sum>(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

/// Four pixels, each channel truncated and limited.
__m128i narrow(simd::Floats<4> p0, simd::Floats<4> p1, simd::Floats<4> p2, simd::Floats<4> p3) {
    return _mm_packus_epi16(_mm_packs_epi32(_mm_cvttps_epi32(p0), _mm_cvttps_epi32(p1)),
                            _mm_packs_epi32(_mm_cvttps_epi32(p2), _mm_cvttps_epi32(p3)));
}

/// On the finer grid, a ray is averaged with what is there, unless that is black.
Pixel8 laidOver(Pixel8 old, Pixel8 ray) {
    const std::uint32_t mean = meanOfBytes(old.word, ray.word);
    return {old.colourSum() < 3 ? ray.word : mean};
}

}  // namespace

RayCaster::RayCaster(const RadialShaftSettings& settings, Point scaledCentre, float aspect, const Map8& colours,
                     Map8& dst)
    : settings_(settings),
      aspect_(aspect),
      colours_(colours),
      dst_(dst),
      // Halving truncates toward zero, so on the finer grid -1 is still pixel 0.
      readable_{{1 - settings.factor, settings.factor * colours.width()},
                {1 - settings.factor, settings.factor * colours.height()}},
      centreColour_(colours.pixelOrEdge(scaledCentre.x / settings.factor, scaledCentre.y / settings.factor)),
      capacity_(std::max(readable_.x.size(), readable_.y.size()) + slack),
      pixelIndices_(capacity_),
      boxes_(capacity_),
      sums_(capacity_ + 2 * overhang),
      results_(capacity_),
      covered_(capacity_) {}

void RayCaster::castRay(const Ray& ray, Interval steps) {
    const Interval inMap = ray.clipRay(readable_);
    const float shortening = shorteningOf(ray.delta(), aspect_);
    // Neighbouring rays mostly have the same boxes. Once two do, it pays to place them for all steps.
    const bool alike = inMap == boxes_.inMap && shortening == boxes_.shortening;
    simd::dispatch([&](auto lanes) {
        if (!alike || !boxes_.placed.contains(steps)) placeBoxes(alike ? inMap : steps, shortening, inMap);
        const Interval reach = reachOf(steps);
        sumColours(reach, locate<lanes>(ray, reach.clampedTo(inMap), colours_));
        if (reach.first == -overhang)
            filterRay<true>(steps);
        else
            filterRay<false>(steps);
        writeRay(steps.size(), locate<lanes>(ray, steps, dst_));
    });
}

void RayCaster::placeBoxes(Interval steps, float shortening, Interval inMap) {
    boxes_.placed = steps;
    boxes_.shortening = shortening;
    boxes_.inMap = inMap;

    const float length = settings_.length, bias = settings_.bias;
    const auto offsetOf = [=](int k) {
        return std::min(std::max(k - inMap.first + overhang, 1), inMap.size() + overhang + 1) * sumBytes;
    };
    int *const firsts = boxes_.firsts.data(), *const ends = boxes_.ends.data(), *const repeats = boxes_.repeats.data();
    float *const fractions = boxes_.fractions.data(), *const widths = boxes_.widths.data();
    QV_INDEPENDENT_ITERATIONS
    for (int k = steps.first; k < steps.end + slack; ++k) {
        const float w = float(k) * length * shortening;
        const int radius = toInt(w / 2), middle = k - toInt(w * bias);
        const int first = middle - radius, end = middle + radius + 1;
        const float fraction = w / 2 - float(radius);

        const int i = k - inMap.first;
        firsts[i] = offsetOf(first);
        ends[i] = offsetOf(end);
        repeats[i] = std::min(end, -1) - std::min(first, -1);
        fractions[i] = fraction;
        widths[i] = float(2 * radius + 1) + 2 * fraction;
    }
}

/// The steps that the boxes of `steps` read, together.
Interval RayCaster::reachOf(Interval steps) const {
    const Interval entries = steps.shifted(-boxes_.inMap.first);
    int lowest = std::numeric_limits<int>::max(), highest = 0;
    for (int i = entries.first; i < entries.end; ++i) {
        lowest = std::min(lowest, boxes_.firsts[i]);
        highest = std::max(highest, boxes_.ends[i]);
    }
    return Interval{lowest / sumBytes, highest / sumBytes}.widened(1).shifted(boxes_.inMap.first - overhang);
}

/// Where the pixel of each step lies in `map`, counted from its first.
template <int N>
const int* RayCaster::locate(const Ray& ray, Interval steps, const Map8& map) {
    const int halvings = settings_.factor - 1;
    const auto pitch = std::uint32_t(map.rowBytes() / std::ptrdiff_t(sizeof(Pixel8)));
    const auto pixelOf = [=](simd::Ints<N> scaled) {
        return simd::convert<std::uint32_t>(simd::max(scaled, simd::Ints<N>{}) >> halvings);
    };
    auto columns = ray.columnsFrom<N>(steps.first), rows = ray.rowsFrom<N>(steps.first);
    int* const indices = pixelIndices_.data();
    for (int i = 0; i < steps.size(); i += N)
        simd::store(indices + i, pixelOf(rows.next()) * pitch + pixelOf(columns.next()));
    return indices;
}

/// Adds up the colours over `reach`, so that any box is the difference of two sums. Steps before the centre repeat its
/// colour, which is 0 unless the ray starts inside the map.
void RayCaster::sumColours(Interval reach, const int* indices) {
    const Interval inMap = boxes_.inMap;
    const Pixel8* const pixels = colours_.pixelAddress(0, 0);
    Pixel4i* next = &sums_[reach.first - (inMap.first - overhang)];
    Sum sum{};
    const auto sampleStep = [&](Pixel8 colour) { simd::store(next++, sum += widen(colour)); };

    sampleStep({});
    for (int k = reach.first; k < inMap.first; ++k) sampleStep(centreColour_);
#pragma GCC unroll 4
    for (int i = 0, count = reach.clampedTo(inMap).size(); i < count; ++i) sampleStep(pixels[indices[i]]);
    for (int k = inMap.end; k < reach.end; ++k) sampleStep({});
}

template <bool RepeatsCentre>
void RayCaster::filterRay(Interval steps) {
    const auto* const sums = reinterpret_cast<const std::byte*>(sums_.data());
    const int entry = steps.first - boxes_.inMap.first;
    const int *const firsts = &boxes_.firsts[entry], *const ends = &boxes_.ends[entry];
    const int* const repeats = &boxes_.repeats[entry];
    const float *const fractions = &boxes_.fractions[entry], *const widths = &boxes_.widths[entry];
    const Sum centre = widen(centreColour_);

    const auto toFloats = [](Sum sum) { return simd::convert<float>(simd::convert<int>(sum)); };
    const auto average = [&](int i) {
        const std::byte *const first = sums + firsts[i], *const end = sums + ends[i];
        Sum full = simd::load<Sum>(end) - simd::load<Sum>(first);
        const Sum neighbours = simd::load<Sum>(end + sumBytes) - simd::load<Sum>(first - sumBytes) - full;
        if constexpr (RepeatsCentre) full += centre * std::uint32_t(repeats[i]);
        return (toFloats(full) + fractions[i] * toFloats(neighbours)) / widths[i];
    };
    Pixel8* const results = results_.data();
    for (int i = 0, count = steps.size(); i < count; i += 4)
        simd::store(results + i, narrow(average(i), average(i + 1), average(i + 2), average(i + 3)));
}

void RayCaster::writeRay(int count, const int* indices) {
    Pixel8* const pixels = dst_.pixelAddress(0, 0);
    Pixel8 *const results = results_.data(), *const covered = covered_.data();
    if (settings_.factor > 1) {
#pragma GCC unroll 4
        for (int i = 0; i < count; ++i) covered[i] = pixels[indices[i]];
        for (int i = 0; i < count; ++i) covered[i] = laidOver(covered[i], results[i]);
        // Two steps in a row may share a pixel, never three. The second then lies over the first.
        results[0] = covered[0];
        for (int i = 1; i < count; ++i) {
            const Pixel8 alone = covered[i], second = laidOver(covered[i - 1], results[i]);
            results[i] = {indices[i] == indices[i - 1] ? second.word : alone.word};
        }
    }
#pragma GCC unroll 4
    for (int i = 0; i < count; ++i) pixels[indices[i]] = results[i];
}

}  // namespace qv::shafts
