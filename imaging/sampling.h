// Bilinear reads of any pixel map, one position at a time.
#pragma once

#include "imaging/pixel_map.h"

namespace qv {

/// Where a position falls on one axis: between two stored pixels, and how far from the lower one.
struct AxisPosition {
    Axis::Neighbours neighbours;
    float fraction;
};

inline AxisPosition locateOnAxis(const Axis& axis, float position) {
    const float p = limitCoordinate(position) - 0.5f - axis.originF;
    const int whole = floorToInt(p);
    return {axis.neighbours(whole), p - float(whole)};
}

namespace sampling {

/// 8-bit pixels are interpolated as floats, everything else in its own type.
inline Pixel4f widen(Pixel8 p) { return Pixel4f::fromPixel8(p); }
template <class T>
T widen(const T& value) {
    return value;
}

inline float between(float a, float b, float t) { return lerp(a, b, t); }
/// Each step of an integer interpolation truncates the value it reaches, not the change on the way.
inline int between(int a, int b, float t) { return toInt(float(a) + float(std::int64_t{b} - a) * t); }
inline Pixel4i between(const Pixel4i& a, const Pixel4i& b, float t) {
    return {{between(a.c[0], b.c[0], t), between(a.c[1], b.c[1], t), between(a.c[2], b.c[2], t),
             between(a.c[3], b.c[3], t)}};
}
template <class T>
T between(const T& a, const T& b, float t) {
    return T::lerp(a, b, t);
}

}  // namespace sampling

template <class T>
auto PixelMap<T>::sampleNearEdge(float fx, float fy, Axis::Neighbours columns, Axis::Neighbours rows) const {
    const auto corner = [&](int ix, int iy) {
        return sampling::widen(ix == Axis::outside || iy == Axis::outside ? edgeColour_ : *address(ix, iy));
    };
    // Between two equal values the result is that value exactly, so repeated neighbours need no case of their own.
    const auto along = [&](int iy) {
        return sampling::between(corner(columns.lower, iy), corner(columns.upper, iy), fx);
    };
    return sampling::between(along(rows.lower), along(rows.upper), fy);
}

template <class T>
auto PixelMap<T>::sampleRect(float x0, float y0, float x1, float y1) const {
    const AxisPosition x = locateOnAxis(xAxis, (x0 + x1) * 0.5f);
    const AxisPosition y = locateOnAxis(yAxis, (y0 + y1) * 0.5f);
    return sampleNearEdge(x.fraction, y.fraction, x.neighbours, y.neighbours);
}

template <class T>
auto PixelMap<T>::sampleBox(float cx, float cy, float halfWidth, float halfHeight) const {
    return sampleRect(cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight);
}

}  // namespace qv
