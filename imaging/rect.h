// Whole-pixel intervals and rectangles. Ends are exclusive.
#pragma once

#include <algorithm>

namespace qv {

struct Interval {
    int first = 0;
    int end = 0;

    bool operator==(const Interval&) const = default;
    constexpr int size() const { return std::max(end - first, 0); }
    constexpr bool empty() const { return end <= first; }
    constexpr bool contains(int i) const { return i >= first && i < end; }
    constexpr bool contains(Interval other) const { return other.first >= first && other.end <= end; }
    constexpr Interval shifted(int by) const { return {first + by, end + by}; }
    constexpr Interval widened(int margin) const { return {first - margin, end + margin}; }

    /// The part inside `limits`, which may be empty.
    constexpr Interval clampedTo(Interval limits) const {
        const int from = std::clamp(first, limits.first, limits.end);
        return {from, std::clamp(end, from, limits.end)};
    }

    /// All of `extent` once this runs out of it on either side: an edge mode may then read from anywhere.
    constexpr Interval fittedTo(Interval extent) const { return extent.contains(*this) ? *this : extent; }

    /// Share `index` of `count` equal ones; the last takes the remainder.
    constexpr Interval share(int index, int count) const {
        if (index < 0 || count < 1) return *this;
        const int each = size() / count;
        return {first + each * index, first + (index == count - 1 ? size() : each * (index + 1))};
    }
};

struct Rect {
    Interval x;
    Interval y;

    static constexpr Rect ofSize(int width, int height) { return {{0, width}, {0, height}}; }

    bool operator==(const Rect&) const = default;
    constexpr bool empty() const { return x.empty() || y.empty(); }
    constexpr bool contains(int column, int row) const { return x.contains(column) && y.contains(row); }
    constexpr Rect widened(int marginX, int marginY) const { return {x.widened(marginX), y.widened(marginY)}; }
    constexpr Rect clampedTo(const Rect& limits) const { return {x.clampedTo(limits.x), y.clampedTo(limits.y)}; }
    constexpr Rect fittedTo(const Rect& extent) const { return {x.fittedTo(extent.x), y.fittedTo(extent.y)}; }
};

}  // namespace qv
