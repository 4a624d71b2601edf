// atan2 for vectors of lanes.
#pragma once

#include <numbers>

#include "imaging/simd.h"

namespace qv::ramp {

/// As `std::atan2`, zeros and infinities included, but the same on every machine. Thousands of copies of a gradient
/// magnify a float's last bit, so the angle is found in double precision and rounded once.
template <class Floats>
Floats arctangent(Floats y, Floats x) {
    using Ints = simd::Ints<simd::laneCount<Floats>>;
    const auto bitsOf = [](Floats v) { return reinterpret_cast<Ints>(v); };
    const auto magnitude = [&](Floats v) { return reinterpret_cast<Floats>(bitsOf(v) & 0x7FFFFFFF); };
    const auto wide = [](Floats v) { return simd::convert<double>(v); };
    const Floats zero{}, one = zero + 1;

    // Mirrored into the first octant, the point lies within 22.5 degrees of the axis or of the diagonal.
    const Ints steep = magnitude(y) > magnitude(x);
    Floats rise = steep ? magnitude(x) : magnitude(y);
    Floats run = steep ? magnitude(y) : magnitude(x);
    const Ints indefinite = rise == run;  // as are 0 / 0 and the ratio of infinities
    rise = indefinite ? (run == 0 ? zero : one) : rise;
    run = indefinite ? one : run;
    const Ints diagonal = rise > run * (std::numbers::sqrt2_v<float> - 1);
    const auto z = (wide(rise) - wide(diagonal ? run : zero)) / (wide(run) + wide(diagonal ? rise : zero));

    // With z^2 below 0.172, the series after 12 terms is within 3e-11 of its sum. The terms that are added and those
    // that are subtracted make two chains, which the processor works on side by side.
    const auto square = z * z;
    auto added = wide(zero), subtracted = added;
#pragma GCC unroll 6
    for (int n = 5; n >= 0; --n) {
        added = added * (square * square) + 1.0 / (4 * n + 1);
        subtracted = subtracted * (square * square) + 1.0 / (4 * n + 3);
    }
    const auto series = added - subtracted * square;

    // Undo the mirrors: the angle is so many eighths of a turn, plus or minus what the series gives.
    const Ints leftward = bitsOf(x) < 0;
    Floats eighths = diagonal ? one : zero;
    eighths = steep ? 2 - eighths : eighths;
    eighths = leftward ? 4 - eighths : eighths;
    const Floats sign = steep ^ leftward ? -one : one;
    const Floats angle = simd::convert<float>(wide(eighths) * (std::numbers::pi / 4) + wide(sign) * z * series);
    return bitsOf(y) < 0 ? -angle : angle;
}

}  // namespace qv::ramp
