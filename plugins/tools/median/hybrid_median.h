// The hybrid median of a 5 x 5 window: the median of its centre, of the median of its plus and of that of its cross.
// Unlike the plain median it keeps corners, and lines one pixel wide.
//
// There is nothing but minima and maxima in it, so a row's loop runs on whole vectors of bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "imaging/simd.h"

namespace qv::median {

inline constexpr int windowReach = 2;
inline constexpr int windowSize = 2 * windowReach + 1;

using Byte = std::uint8_t;
using Triple = std::array<Byte, 3>;

constexpr Byte lowest(Triple v) { return std::min(std::min(v[0], v[1]), v[2]); }
constexpr Byte highest(Triple v) { return std::max(std::max(v[0], v[1]), v[2]); }
constexpr Byte middle(Triple v) { return std::max(std::min(v[0], v[1]), std::min(std::max(v[0], v[1]), v[2])); }

/// Sorted along its rows and then its columns, a 3 x 3 table has its median in the middle of the rising diagonal.
constexpr Byte medianOfNine(Triple a, Triple b, Triple c) {
    return middle({highest({lowest(a), lowest(b), lowest(c)}), middle({middle(a), middle(b), middle(c)}),
                   lowest({highest(a), highest(b), highest(c)})});
}

/// `lines` are the window's rows from the top, each from the first window's left column on. Pixels are `Step` bytes
/// apart, and every byte is filtered by itself.
template <int Step>
void hybridMedianRow(const std::array<const Byte*, windowSize>& lines, Byte* row, std::ptrdiff_t count) {
    simd::dispatch([&] {
        [](std::array<const Byte*, windowSize> in, Byte* out, std::ptrdiff_t end) {
            QV_INDEPENDENT_ITERATIONS
            for (std::ptrdiff_t i = 0; i < end; ++i) {
                const auto at = [&](int dx, int dy) { return in[windowReach + dy][i + (windowReach + dx) * Step]; };
                const Byte plus = medianOfNine({at(0, -2), at(0, -1), at(-2, 0)}, {at(-1, 0), at(0, 0), at(1, 0)},
                                               {at(2, 0), at(0, 1), at(0, 2)});
                const Byte cross = medianOfNine({at(-2, -2), at(2, -2), at(-1, -1)}, {at(1, -1), at(0, 0), at(-1, 1)},
                                                {at(1, 1), at(-2, 2), at(2, 2)});
                out[i] = middle({at(0, 0), plus, cross});
            }
        }(lines, row, count);
    });
}

}  // namespace qv::median
