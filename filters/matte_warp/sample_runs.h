// What a warp and the sampler hand each other: runs of positions one way, runs of colours the other.
//
// Each coordinate and each channel has an array of its own, so that the loops on both sides vectorise.
#pragma once

#include <vector>

#include "imaging/pixel.h"
#include "imaging/simd.h"
#include "imaging/vector.h"

namespace qv {

/// `count` positions in the source. Any value will do, also one that is not a number.
struct Points {
    const float* x;
    const float* y;
    int count;

    constexpr Points part(int first, int size) const { return {x + first, y + first, size}; }
};

/// Makes position i of `count` `pointAt(i)`, which may read that position but no other. Vectorised where it allows.
template <class PointAt>
void placePoints(float* x, float* y, int count, const PointAt& pointAt) {
    simd::dispatch([&] {
        // Local copies: the compiler cannot tell that storing a position leaves the originals alone.
        [](float* toX, float* toY, int end, PointAt at) {
            QV_INDEPENDENT_ITERATIONS
            for (int i = 0; i < end; ++i) {
                const Vec2 point = at(i);
                toX[i] = point.x;
                toY[i] = point.y;
            }
        }(x, y, count, pointAt);
    });
}

/// Storage for positions. One row serves one thread.
struct PointRow {
    std::vector<float> x, y;

    explicit PointRow(int size) : x(size), y(size) {}

    Points points() const { return {x.data(), y.data(), int(x.size())}; }
    Points points(int first, int count) const { return points().part(first, count); }

    template <class PointAt>
    void place(const PointAt& pointAt) {
        placePoints(x.data(), y.data(), int(x.size()), pointAt);
    }
};

/// The footprints of a run of pixels, each the upright box around four corners, which may come in any order.
struct Footprints {
    Points corners[4];

    /// The pixels between two rows of corners; a row has one corner more than there are pixels.
    static constexpr Footprints between(Points upper, Points lower) {
        const int count = upper.count - 1;
        return {{upper.part(0, count), upper.part(1, count), lower.part(0, count), lower.part(1, count)}};
    }
    /// Boxes given by two opposite corners.
    static constexpr Footprints ofBoxes(Points from, Points to) { return {{from, to, from, to}}; }

    constexpr int count() const { return corners[0].count; }
};

/// Storage for colours that are yet to be worked on, on the scale of 0 to 255.
struct ColourRow {
    std::vector<float> a, r, g, b;

    explicit ColourRow(int size) : a(size), r(size), g(size), b(size) {}

    Pixel4f operator[](int i) const { return {a[i], r[i], g[i], b[i]}; }
};

/// Where the samples of a run go: into pixels, each channel truncated, or as they are into the start of a `ColourRow`.
struct SampleTarget {
    Pixel8* pixels = nullptr;
    ColourRow* colours = nullptr;

    SampleTarget(Pixel8* out) : pixels(out) {}
    SampleTarget(ColourRow& out) : colours(&out) {}
};

}  // namespace qv
