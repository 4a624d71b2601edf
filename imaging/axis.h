// One axis of an image, and the one definition of what lies beyond its crop window.
#pragma once

#include <cstdint>

#include "imaging/rect.h"

namespace qv {

enum class EdgeMode : std::int32_t {
    Colour,   ///< the map's edge colour
    Repeat,   ///< the nearest pixel of the window
    Reflect,  ///< the window mirrored, its edge pixel twice
    Wrap,     ///< the window tiled
};

/// A coordinate minus `origin` is an index; an index inside the window names a stored pixel.
struct Axis {
    /// The index that stands for the edge colour.
    static constexpr int outside = -1;

    /// `count` successive coordinates read `index`, `index + step` and so on. `step` is 1, -1 or 0.
    struct Span {
        int index, step, count;

        bool operator==(const Span&) const = default;
    };

    struct Neighbours {
        int lower, upper;

        bool operator==(const Neighbours&) const = default;
        constexpr bool adjacent() const { return lower != outside && upper == lower + 1; }
    };

    int size = 0;
    float originF = 0;  ///< the origin for sampling at fractional positions
    int origin = 0;
    EdgeMode edgeMode = EdgeMode::Colour;
    int first = 0;  ///< the crop window, both ends included
    int last = -1;
    int count = 0;
    int offset = 0;  ///< the coordinate of stored pixel 0 for whoever writes the map

    void init(int newSize, EdgeMode mode) {
        *this = {.edgeMode = mode};
        setSize(newSize);
    }
    void clear() { *this = {}; }
    void setSize(int newSize) {
        size = newSize;
        setCrop(0, size - 1);
    }
    /// The ends may come in either order and lie anywhere. Returns the new count.
    int setCrop(int a, int b);
    void setEdgeMode(EdgeMode mode) { edgeMode = mode; }
    void copyCrop(const Axis& other) {
        setCrop(other.first, other.last);
        edgeMode = other.edgeMode;
    }

    /// The indices of the crop window.
    constexpr Interval window() const { return {first, last + 1}; }
    /// The coordinates that can be written.
    constexpr Interval extent() const { return {offset, offset + size}; }
    constexpr bool isCropped() const { return count != size; }

    /// The stored index that an index or a coordinate reads, or `outside`.
    int resolveIndex(int i) const { return inWindow(i) ? i : spanBeyond(i).index; }
    int resolve(int x) const { return span(x).index; }

    /// What a bilinear read between indices `i` and `i + 1` takes.
    Neighbours neighbours(int i) const {
        if (i >= first && i < last) return {i, i + 1};
        return {spanAt(i).index, spanAt(i + std::int64_t{1}).index};
    }

    /// The straight run that starts at coordinate `x`.
    Span span(int x) const { return spanAt(std::int64_t{x} - origin); }

    /// A range of the window's indices that holds all that these coordinates read.
    Interval mapRange(Interval coordinates) const;

private:
    constexpr bool inWindow(std::int64_t i) const { return i >= first && i <= last; }
    Span spanAt(std::int64_t i) const { return inWindow(i) ? Span{int(i), 1, last - int(i) + 1} : spanBeyond(i); }
    Span spanBeyond(std::int64_t i) const;
};

}  // namespace qv
