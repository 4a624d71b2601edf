// The box blur at its plainest, for tests to hold the real one against: one channel, and every tap added up afresh.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "imaging/axis.h"

namespace qv::test {

/// Where index `i` of a line of `size` leads; -1 for the edge colour.
inline int referenceIndex(int i, int size, EdgeMode mode) {
    if (i >= 0 && i < size) return i;
    if (mode == EdgeMode::Colour) return -1;
    if (mode == EdgeMode::Repeat) return i < 0 ? 0 : size - 1;
    if (mode == EdgeMode::Wrap) return referenceIndex(i < 0 ? i + size : i - size, size, mode);
    // Mirrors with the end sample repeated: for size 4, index 4 leads to 3, and -6 goes to 5 and
    // then to 2. Recursion handles indices several lengths away, so size must be at least 1.
    return referenceIndex(i < 0 ? -1 - i : 2 * size - 1 - i, size, mode);
}

struct ReferenceBlur {
    using Plane = std::function<int(int x, int y)>;
    using Line = std::function<int(int)>;

    int width, height;
    float radiusX, radiusY;
    EdgeMode modeX = EdgeMode::Repeat, modeY = EdgeMode::Repeat;
    int edge = 0;
    bool truncating = false;  ///< float weights in place of 16.16

    /// `source` answers for any coordinates.
    Plane operator()(Plane source) const {
        std::vector<std::vector<int>> rows, columns;
        for (int y = 0; y < height; ++y)
            rows.push_back(threePasses([&](int x) { return source(x, y); }, width, radiusX, modeX));
        for (int x = 0; x < width; ++x) {
            // Blurred rows exist only inside the height, so modeY extends them. Without a
            // horizontal blur the columns read source itself, beyond the top and bottom too.
            const Line blurred = extended([&](int y) { return rows[y][x]; }, height, modeY);
            columns.push_back(threePasses(
                radiusX != 0 ? blurred : [&](int y) { return source(x, y); }, height, radiusY, modeY));
        }
        // Captures a copy, so the plane outlives this call; it answers only inside width and
        // height.
        return [columns](int x, int y) { return columns[x][y]; };
    }

private:
    Line extended(const Line& line, int size, EdgeMode mode) const {
        return
            [=, this](int i) { return referenceIndex(i, size, mode) < 0 ? edge : line(referenceIndex(i, size, mode)); };
    }

    int average(const Line& in, int p, float radius) const {
        const int r = int(radius);
        // The two samples just beyond the whole radius count by its fraction. Radius 1.5 takes
        // three samples in full and two by half, over 4: ends of 60 and a sum of 92 make 122,
        // hence 31 rounded, or 30 when truncating.
        const double f = radius - float(r);
        int sum = 0;
        for (int t = p - r; t <= p + r; ++t) sum += in(t);
        const int ends = in(p - r - 1) + in(p + r + 1);
        if (truncating) return int((ends * f + sum) * float(1 / (2 * r + 1 + 2 * f)));
        return (((ends * int(f * 65536) >> 16) + sum) * int(65536 / (2 * r + 1 + 2 * f)) + 32768) >> 16;
    }

    std::vector<int> threePasses(Line in, int size, float radius, EdgeMode mode) const {
        std::vector<int> out(size);
        for (int pass = 0; pass < 3; ++pass) {
            // Later passes read a copy of out, extended by mode, because out is overwritten here.
            for (int p = 0; p < size; ++p) out[p] = average(in, p, radius);
            in = extended([out](int i) { return out[i]; }, size, mode);
        }
        return out;
    }
};

}  // namespace qv::test
