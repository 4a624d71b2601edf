/*
 * Turns any coordinate into a stored index, or `outside`, by the edge mode. Reads come as straight
 * runs, so callers such as `mapRange` step from run to run instead of pixel by pixel.
 */
#include "imaging/axis.h"

#include <algorithm>
#include <limits>

namespace qv {
namespace {

constexpr int endless = std::numeric_limits<int>::max();

std::int64_t floorMod(std::int64_t value, std::int64_t period) {
    const std::int64_t rest = value % period;
    return rest < 0 ? rest + period : rest;
}

}  // namespace

int Axis::setCrop(int a, int b) {
    // An empty axis still needs a valid range to clamp to; its `last` of -1 then makes `count` 0.
    const int top = std::max(size - 1, 0);
    first = std::clamp(std::min(a, b), 0, top);
    last = size > 0 ? std::clamp(std::max(a, b), 0, top) : -1;
    count = last - first + 1;
    return count;
}

Interval Axis::mapRange(Interval coordinates) const {
    if (count == 0 || coordinates.empty()) return {};
    Axis axis = *this;
    // Repeat yields real indices where Colour would yield -1, which would pull the hull out of the
    // window.
    if (edgeMode == EdgeMode::Colour) axis.edgeMode = EdgeMode::Repeat;

    Interval hull{last + 1, first};
    for (int x = coordinates.first; x < coordinates.end && hull != window();) {
        const Span run = axis.span(x);
        const int length = std::min(run.count, coordinates.end - x);
        const int otherEnd = run.index + (length - 1) * run.step;
        hull = {std::min({hull.first, run.index, otherEnd}), std::max({hull.end, run.index + 1, otherEnd + 1})};
        x += length;
    }
    return hull;
}

Axis::Span Axis::spanBeyond(std::int64_t i) const {
    // Also keeps a zero period from reaching `floorMod`.
    if (count == 0) return {outside, 0, endless};
    const std::int64_t distance = i - first;
    if (edgeMode == EdgeMode::Wrap || edgeMode == EdgeMode::Reflect) {
        const std::int64_t period = edgeMode == EdgeMode::Wrap ? count : std::int64_t{2} * count;
        const std::int64_t phase = floorMod(distance, period);
        if (phase < count) return {first + int(phase), 1, count - int(phase)};
        // Reflect with `first` 0 and `count` 4: distance 5 has phase 5, so `left` is 3 and the run
        // reads 2, 1, 0.
        const auto left = int(period - phase);
        return {first + left - 1, -1, left};
    }
    const bool repeats = edgeMode == EdgeMode::Repeat;
    if (distance < 0) return {repeats ? first : outside, 0, int(std::min<std::int64_t>(-distance, endless))};
    return {repeats ? last : outside, 0, endless};
}

}  // namespace qv
