#include "plugins/tools/wipe/spans.h"

#include <limits>

namespace qv::wipe {
namespace {

/// Walks from left to right over spans that are sorted by their start. Its cursors only move forward, so a row costs
/// no more for the thousands of spans that concentric rings lay over one another.
class SpanSweep {
public:
    using Cursor = const Span* const*;

    SpanSweep(Cursor first, Cursor end) : oldest_(first), oldestEdge_(first), upcoming_(first), end_(end) {}

    /// False when no span reaches beyond `x`.
    bool advanceTo(int x) {
        x_ = x;
        for (; upcoming_ != end_ && (*upcoming_)->x0 <= x; ++upcoming_) {
            if ((*upcoming_)->kind == SpanKind::Solid) solidEnd_ = std::max(solidEnd_, (*upcoming_)->x1);
        }
        while (oldest_ != upcoming_ && !covers(oldest_)) ++oldest_;
        while (oldestEdge_ != upcoming_ && !(covers(oldestEdge_) && (*oldestEdge_)->kind == SpanKind::Evaluate))
            ++oldestEdge_;
        return oldest_ != end_;
    }

    /// The piece that starts here. It ends where the next span begins, or earlier.
    Span piece() const {
        const int nextStart = upcoming_ != end_ ? (*upcoming_)->x0 : std::numeric_limits<int>::max();
        if (oldest_ == upcoming_) return {x_, nextStart, SpanKind::Empty};
        const int end = std::min(nextStart, (*oldest_)->x1);
        if (solidEnd_ > x_) return {x_, std::min(end, solidEnd_), SpanKind::Solid};
        return oldestEdge_ == upcoming_ ? Span(x_, end, SpanKind::Empty) : edgePiece(end);
    }

private:
    bool covers(Cursor span) const { return (*span)->x1 > x_; }

    /// Lists the shapes of the oldest span, and of all from the oldest edge on. The empty ones among them count too:
    /// the hole of a squashed ring has a faint fringe.
    Span edgePiece(int end) const {
        Span piece(x_, end, SpanKind::Evaluate);
        if (oldest_ != oldestEdge_) piece.adoptShapes(**oldest_);
        for (Cursor span = oldestEdge_; span != upcoming_; ++span) {
            if (!covers(span)) continue;
            for (const Shape* shape : (*span)->shapes) piece.shapes.append(shape);
            piece.x1 = std::min(piece.x1, (*span)->x1);
        }
        return piece;
    }

    Cursor oldest_;      // the first that covers `x_`, else `upcoming_`
    Cursor oldestEdge_;  // the same among the `Evaluate` spans
    Cursor upcoming_;    // the first that starts beyond `x_`
    Cursor end_;
    int x_ = 0;
    int solidEnd_ = 0;
};

}  // namespace

void mergeSpans(const SpanBuffer& source, SpanBuffer& out, int xMin, int xMax) {
    if (source.empty()) return;
    Bunch<const Span*> sorted;
    for (const Span& span : source) sorted.append(&span);
    // Ties keep their order, because it decides how coverages are rounded.
    std::sort(sorted.begin(), sorted.end(),
              [](const Span* a, const Span* b) { return a->x0 == b->x0 ? a < b : compareSpanStart(a, b); });

    SpanSweep sweep(sorted.begin(), sorted.end());
    for (int x = std::max(sorted[0]->x0, xMin); x < xMax && sweep.advanceTo(x); x = out[out.size() - 1].x1)
        out.append(sweep.piece());
}

}  // namespace qv::wipe
