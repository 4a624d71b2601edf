// A row of a pattern as runs of pixels: most are simply empty or solid, and only the edges need arithmetic.
#pragma once

#include <algorithm>

#include "plugins/tools/wipe/bunch.h"

namespace qv::wipe {

class Shape;

enum class SpanKind { Empty, Solid, Evaluate, ZeroWidth };

/// The pixels from `x0` up to `x1`. A span that lies wholly left of the frame starts at 0 and ends before that.
struct Span {
    Span() = default;
    Span(int a, int b, SpanKind spanKind, const Shape* shape = nullptr) {
        set(a, b, spanKind);
        if (shape) shapes.append(shape);
    }

    /// The ends may come in either order.
    void set(int a, int b, SpanKind spanKind) {
        x0 = std::max(std::min(a, b), 0);
        x1 = std::max(a, b);
        kind = x0 == x1 ? SpanKind::ZeroWidth : spanKind;
    }

    void copy(const Span& other) { *this = other; }
    /// Only when it has none of its own.
    void adoptShapes(const Span& other) {
        if (shapes.empty()) shapes = other.shapes;
    }

    /// Whose coverages an `Evaluate` span unites.
    Bunch<const Shape*, 4> shapes;
    SpanKind kind = SpanKind::ZeroWidth;
    int x0 = 0;
    int x1 = 0;
};

using SpanBuffer = Bunch<Span>;

inline bool compareSpanStart(const Span* a, const Span* b) { return a->x0 < b->x0; }

/// Appends the union of `source`'s spans as sorted pieces that do not overlap and leave no gaps. Solid wins over
/// evaluate, and that over empty. The pieces start within [`xMin`, `xMax`), and the last may end beyond it.
void mergeSpans(const SpanBuffer& source, SpanBuffer& out, int xMin, int xMax);

}  // namespace qv::wipe
