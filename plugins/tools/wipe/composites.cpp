/*
 * Answers the three questions put to a shape, its bounds, its coverage at a pixel and its spans
 * along a row, by asking its children and combining the replies. Finding the bounds also computes
 * those of the children, and has to come first, because a group limits its rows by its stored
 * bounds.
 */
#include "plugins/tools/wipe/composites.h"

namespace qv::wipe {
namespace {

constexpr int endOfRow = std::numeric_limits<int>::max();

const Bounds& freshBounds(Shape& shape) {
    shape.computeBounds();
    return shape.bounds();
}

// A partly covered pixel is partly covered in the complement too, so Evaluate stays.
SpanKind opposite(SpanKind kind) {
    return kind == SpanKind::Empty ? SpanKind::Solid : kind == SpanKind::Solid ? SpanKind::Empty : kind;
}

/// The intersection at `x` of two spans that end beyond it. A span of no width counts as solid.
SpanKind intersectionAt(int x, const Span& a, const Span& b) {
    const auto isEmpty = [&](const Span& span) { return span.x0 > x || span.kind == SpanKind::Empty; };
    if (isEmpty(a) || isEmpty(b)) return SpanKind::Empty;
    return a.kind == SpanKind::Evaluate || b.kind == SpanKind::Evaluate ? SpanKind::Evaluate : SpanKind::Solid;
}

}  // namespace

Bounds TransformShape::findBounds() { return freshBounds(child(0)); }

// ---- Complement

Bounds InvertShape::findBounds() {
    // The result does not use the child's bounds, but a child such as a group needs them to emit
    // its rows.
    child(0).computeBounds();
    constexpr float largest = std::numeric_limits<float>::max();
    return {-largest, largest, -largest, largest};
}

void InvertShape::emitRow(float y, SpanBuffer& out) const {
    // An index, since appending may move the storage, and the buffer may already hold other spans.
    const int leading = out.size();
    out.append({0, endOfRow, SpanKind::Solid, this});
    child(0).emitSpans(y, out);
    if (out.size() == leading + 1) return;

    // A child with Evaluate 10 to 12, Solid 12 to 20 and Evaluate 20 to 22 ends as Solid 0 to 10,
    // Evaluate, Empty 12 to 20, Evaluate, and Solid from 22 on.
    out.getNthPtr(leading)->set(0, out[leading + 1].x0, SpanKind::Solid);
    for (Span* span = out.getNthPtr(leading + 1); span != out.end(); ++span) {
        span->kind = opposite(span->kind);
        std::fill(span->shapes.begin(), span->shapes.end(), this);
    }
    out.append({out[out.size() - 1].x1, endOfRow, SpanKind::Solid, this});
}

// ---- Union

ShapeGroup::ShapeGroup(ShapeList members) {
    for (ShapePtr& member : members) adopt(std::move(member));
}

Bounds ShapeGroup::findBounds() {
    Bounds all = Bounds::empty;
    for (const ShapePtr& member : children()) all = united(all, freshBounds(*member));
    return all;
}

float ShapeGroup::coverageAt(Vec2 pixel) const {
    float sum = 0;
    for (const ShapePtr& member : children()) sum = united(member->coverage(pixel), sum);
    return sum;
}

void ShapeGroup::emitRow(float y, SpanBuffer& out) const {
    SpanBuffer overlapping;
    for (const ShapePtr& member : children()) member->emitSpans(y, overlapping);
    mergeSpans(overlapping, out, toColumn(bounds().xMin - 1), toColumn(bounds().xMax + 1));
}

// ---- Intersection

IntersectShape::IntersectShape(ShapePtr a, ShapePtr b) {
    adopt(std::move(a));
    adopt(std::move(b));
}

Bounds IntersectShape::findBounds() {
    const Bounds& a = freshBounds(child(0));
    const Bounds& b = freshBounds(child(1));
    // Children that lie apart give reversed bounds: 0 to 4 and 6 to 9 make 6 to 4.
    return {std::max(a.xMin, b.xMin), std::min(a.xMax, b.xMax), std::max(a.yMin, b.yMin), std::min(a.yMax, b.yMax)};
}

void IntersectShape::emitRow(float y, SpanBuffer& out) const {
    SpanBuffer first, second;
    child(0).emitSpans(y, first);
    child(1).emitSpans(y, second);
    if (first.empty() || second.empty()) return;

    const Span* a = first.begin();
    const Span* b = second.begin();
    for (int x = std::min(a->x0, b->x0); a != first.end() && b != second.end();) {
        const auto nextChange = [&](const Span& span) { return span.x0 > x ? std::min(span.x0, span.x1) : span.x1; };
        const int end = std::min(nextChange(*a), nextChange(*b));
        // Solid 0 to 10 with Solid 4 to 6 gives Empty 0 to 4 and Solid 4 to 6, then stops as the
        // second list runs out. Gaps come out as Empty spans, so the row is unbroken, as
        // InvertShape requires of its child.
        out.append({x, end, intersectionAt(x, *a, *b), this});
        while (a != first.end() && a->x1 <= end) ++a;
        while (b != second.end() && b->x1 <= end) ++b;
        x = end;
    }
}

}  // namespace qv::wipe
