// The arithmetic of the filtered sampler: nearest and bilinear reads of a map, a position to each lane of a vector.
//
// For use inside `simd::dispatch`. Lanes that all lie well inside the crop window never meet an edge mode.
#pragma once

#include "filters/matte_warp/sample_runs.h"
#include "imaging/pixel_map.h"
#include "imaging/simd_groups.h"

namespace qv::lanes {

using simd::Floats;
using simd::Ints;

/// A `Pixel4f` to each lane.
template <int N>
struct Colours {
    Floats<N> a, r, g, b;

    static Colours of(Ints<N> pixels) {
        const auto channel = [&](int shift) { return simd::convert<float>(pixels >> shift & 0xFF); };
        return {channel(0), channel(8), channel(16), channel(24)};
    }

    /// Truncates. What lies between bytes needs no limit.
    Ints<N> pixels() const {
        const auto channel = [](Floats<N> value, int shift) { return simd::convert<std::int32_t>(value) << shift; };
        return channel(a, 0) | channel(r, 8) | channel(g, 16) | channel(b, 24);
    }

    Colours lerp(const Colours& to, Floats<N> t) const {
        return {a + (to.a - a) * t, r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t};
    }

    void replace(Ints<N> where, const Colours& by) {
        *this = {where ? by.a : a, where ? by.r : r, where ? by.g : g, where ? by.b : b};
    }
};

template <int N>
void put(simd::Group<N> group, SampleTarget out, const Colours<N>& colours) {
    if (out.pixels) return group.store(out.pixels, colours.pixels());
    group.store(out.colours->a.data(), colours.a);
    group.store(out.colours->r.data(), colours.r);
    group.store(out.colours->g.data(), colours.g);
    group.store(out.colours->b.data(), colours.b);
}

template <int N>
void put(simd::Group<N> group, SampleTarget out, Ints<N> pixels) {
    out.pixels ? group.store(out.pixels, pixels) : put(group, out, Colours<N>::of(pixels));
}

/// `limitCoordinate` in every lane.
template <class V>
V limited(V position) {
    // A branch that is foreseen, unlike the limiting itself, does not hold up the reads that wait for the position.
    if (simd::all(position * position < 0x1p60f)) [[likely]]
        return position;
    const auto isNumber = position >= -std::numeric_limits<float>::infinity();
    return simd::clamp(isNumber ? position : 0, -0x1p30f, 0x1p30f);
}

/// `Axis::neighbours` in every lane.
template <int N>
class Edges {
public:
    struct Neighbours {
        Ints<N> lower, upper;
    };

    explicit Edges(const Axis& axis)
        : axis_(axis), period_(periodOf(axis)), frequency_(safeReciprocal(float(period_))) {}

    /// The stored indices that `index` and `index + 1` read, or `Axis::outside`.
    Neighbours around(Ints<N> index) const {
        if (period_ == 0) return {limit(index), limit(index + 1)};
        const Ints<N> phase = phaseOf(index - axis_.first);
        return {unfold(phase), unfold((phase + 1) & (phase != period_ - 1))};
    }

private:
    /// 0 when the picture does not recur.
    static int periodOf(const Axis& axis) {
        return axis.edgeMode == EdgeMode::Wrap ? axis.count : axis.edgeMode == EdgeMode::Reflect ? 2 * axis.count : 0;
    }

    Ints<N> limit(Ints<N> index) const {
        if (axis_.edgeMode == EdgeMode::Repeat && axis_.count > 0) return simd::clamp(index, axis_.first, axis_.last);
        return index | (index < axis_.first) | (index > axis_.last);  // a true lane is `Axis::outside`
    }

    /// There is no vector division of integers. In floats the nearest quotient leaves an exact rest below a period.
    Ints<N> phaseOf(Ints<N> distance) const {
        constexpr int exactInFloats = 1 << 22;
        if (simd::any((distance > exactInFloats) | (distance < -exactInFloats))) [[unlikely]]
            distance %= period_;
        const Floats<N> exact = simd::convert<float>(distance);
        constexpr float dropsFraction = 0x1.8p23f;
        const Floats<N> periods = exact * frequency_ + dropsFraction - dropsFraction;
        const Ints<N> phase = simd::convert<std::int32_t>(exact - periods * float(period_));
        return phase + (period_ & (phase < 0));
    }

    /// The second half of a reflecting axis's period runs backwards.
    Ints<N> unfold(Ints<N> phase) const { return axis_.first + simd::min(phase, 2 * axis_.count - 1 - phase); }

    Axis axis_;
    int period_;
    float frequency_;
};

/// Holds by value what it needs of a map: the compiler cannot tell that storing a pixel leaves the map alone.
/// `Pixel` is any type of 32 bits.
template <int N, class Pixel = Pixel8>
class Reader {
public:
    explicit Reader(const PixelMap<Pixel>& map)
        : map_(map),
          columns_(map.xAxis),
          rows_(map.yAxis),
          pixels_(map.pixelAddress(0, 0)),
          stride_(int(map.rowBytes() / std::ptrdiff_t(sizeof(Pixel)))),
          origin_{map.xAxis.originF, map.yAxis.originF},
          window_{float(map.xAxis.first), float(map.xAxis.last), float(map.yAxis.first), float(map.yAxis.last)} {}

    /// The pixels at whole coordinates.
    Ints<N> pixelsAt(Ints<N> x, Ints<N> y) const {
        const Axis &xAxis = map_.xAxis, &yAxis = map_.yAxis;
        x -= xAxis.origin;
        y -= yAxis.origin;
        if (simd::any((x < xAxis.first) | (x > xAxis.last) | (y < yAxis.first) | (y > yAxis.last)))
            return pixelsOrEdge(columns_.around(x).lower, rows_.around(y).lower);
        return gather(y * stride_ + x);
    }

    /// Pixel centres lie at +0.5.
    Colours<N> bilinear(Floats<N> x, Floats<N> y) const {
        const Square square = squareAround(x, y);
        const auto along = [&](Pair pair) {
            return Colours<N>::of(pair.left).lerp(Colours<N>::of(pair.right), square.fractionX);
        };
        return along(square.upper).lerp(along(square.lower), square.fractionY);
    }

    /// The same for a map of whole numbers, in which each of the three steps is truncated.
    Ints<N> bilinearTruncated(Floats<N> x, Floats<N> y) const {
        const Square square = squareAround(x, y);
        const auto between = [](Ints<N> a, Ints<N> b, Floats<N> t) {
            return simd::convert<std::int32_t>(simd::convert<float>(a) + simd::convert<float>(b - a) * t);
        };
        const auto along = [&](Pair pair) { return between(pair.left, pair.right, square.fractionX); };
        return between(along(square.upper), along(square.lower), square.fractionY);
    }

private:
    struct Pair {
        Ints<N> left, right;
    };
    struct Square {
        Pair upper, lower;
        Floats<N> fractionX, fractionY;
    };

    Square squareAround(Floats<N> x, Floats<N> y) const {
        x = limited(x) - 0.5f - origin_.x;
        y = limited(y) - 0.5f - origin_.y;
        const bool inside =
            simd::all((x >= window_.xMin) & (x < window_.xMax) & (y >= window_.yMin) & (y < window_.yMax));
        return inside ? squareInside(x, y) : squareNearEdge(x, y);
    }

    Square squareInside(Floats<N> x, Floats<N> y) const {
        const Ints<N> column = simd::convert<std::int32_t>(x), row = simd::convert<std::int32_t>(y);
        const Ints<N> offsets = row * stride_ + column;
        return {gatherPairs(pixels_, offsets), gatherPairs(pixels_ + stride_, offsets),
                x - simd::convert<float>(column), y - simd::convert<float>(row)};
    }

    Square squareNearEdge(Floats<N> x, Floats<N> y) const {
        const Ints<N> column = simd::floorToInt(x), row = simd::floorToInt(y);
        const auto columns = columns_.around(column), rows = rows_.around(row);
        const Ints<N> left = columns.lower, right = columns.upper;
        // Mirrored or repeated neighbours still lie side by side, so one load takes both. Across a seam they do not.
        const Ints<N> start = simd::min(simd::min(left, right), simd::splat<Ints<N>>(map_.width() - 2));
        const bool sideBySide =
            !simd::any(((start | rows.lower | rows.upper) < 0) | (simd::max(left, right) - start > 1));
        const auto pairIn = [&](Ints<N> storedRow) {
            if (!sideBySide) return Pair{pixelsOrEdge(left, storedRow), pixelsOrEdge(right, storedRow)};
            const Pair stored = gatherPairs(pixels_, storedRow * stride_ + start);
            return Pair{left == start ? stored.left : stored.right, right == start ? stored.left : stored.right};
        };
        return {pairIn(rows.lower), pairIn(rows.upper), x - simd::convert<float>(column),
                y - simd::convert<float>(row)};
    }

    /// By stored indices, either of which may be `Axis::outside`.
    Ints<N> pixelsOrEdge(Ints<N> column, Ints<N> row) const {
        const Ints<N> outside = (column | row) < 0;
        const auto edge = simd::splat<Ints<N>>(std::bit_cast<std::int32_t>(map_.edgeColour()));
        if (simd::all(outside)) return edge;
        return outside ? edge : gather((row * stride_ + column) & ~outside);
    }

    // Plain loads: the gather instruction is slower than they are on many processors.
    Ints<N> gather(Ints<N> offsets) const {
        return simd::generate<Ints<N>>([&](int i) { return std::bit_cast<std::int32_t>(pixels_[offsets[i]]); });
    }

    /// One load takes a pixel and its right neighbour. The loads are so ordered that sorting them into left and right
    /// moves nothing between the halves of a wide register.
    static Pair gatherPairs(const Pixel* from, Ints<N> offsets) {
        const auto pairs = [&](int first) {
            return reinterpret_cast<Floats<N>>(simd::generate<simd::Vector<std::int64_t, N / 2>>(
                [&](int i) { return simd::load<std::int64_t>(from + offsets[first + i / 2 * 4 + i % 2]); }));
        };
        const Floats<N> a = pairs(0), b = pairs(2);
        if constexpr (N == 4)
            return {reinterpret_cast<Ints<N>>(__builtin_shufflevector(a, b, 0, 2, 4, 6)),
                    reinterpret_cast<Ints<N>>(__builtin_shufflevector(a, b, 1, 3, 5, 7))};
        else
            return {reinterpret_cast<Ints<N>>(__builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14)),
                    reinterpret_cast<Ints<N>>(__builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15))};
    }

    const PixelMap<Pixel>& map_;
    Edges<N> columns_, rows_;
    const Pixel* pixels_;
    int stride_;
    Vec2 origin_;
    Bounds window_;
};

}  // namespace qv::lanes
