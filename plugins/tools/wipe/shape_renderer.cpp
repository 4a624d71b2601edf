/*
 * Turns a list of shapes into a matte, one row at a time. The start computes the bounds and sorts
 * the visible shapes by their tops. Each band then moves a cursor of its own down that list,
 * merges the spans of the shapes that cross a row, and works out coverage only where a span asks
 * for it. Rows must come from the top down, because a cursor never goes back.
 */
#include "plugins/tools/wipe/shape_renderer.h"

namespace qv::wipe {
namespace {

bool compareShapeTop(const Shape* a, const Shape* b) { return toInt(a->bounds().yMin) < toInt(b->bounds().yMin); }

}  // namespace

void ShapeRenderer::processBand(Map8& map) {
    SpanBuffer spans;
    forEachRow([&](int y) {
        const auto fill = [&](Interval columns, int level) {
            const auto pixels = map.row(columns, y);
            std::fill(pixels.begin(), pixels.end(), Pixel8::filled(level));
        };
        spans.clear();
        emitSpans(float(y) + 0.5f, spans);

        // Spans may leave gaps, and empty ones are not written below, so the whole row starts at
        // 0.
        fill(columnRange(), 0);
        for (const Span& span : spans) {
            const Interval columns = Interval{span.x0, span.x1}.clampedTo(columnRange());
            if (span.kind == SpanKind::Solid) fill(columns, 255);
            if (span.kind == SpanKind::Evaluate) evaluate(y, span, columns, map.pixelAt(columns.first, y));
        }
    });
}

void ShapeListRenderer::start(Map8& /*map*/) {
    visible_.clear();
    for (const ShapePtr& shape : shapes_) {
        shape->computeBounds();
        const Bounds& b = shape->bounds();
        if (b.yMax >= 0 && b.yMin <= float(height()) && b.xMax >= 0 && b.xMin <= float(width()))
            visible_.push_back(shape.get());
    }
    std::stable_sort(visible_.begin(), visible_.end(), compareShapeTop);
    cursors_.assign(Threads::bandCount(), {});
}

void ShapeListRenderer::emitSpans(float y, SpanBuffer& out) {
    auto& [next, active] = cursors_[Threads::bandIndex()];
    while (next < visible_.size() && visible_[next]->bounds().yMin <= y + 0.5f) active.push_back(visible_[next++]);
    // For the row centred on 4.5, a shape that ends above 4 is dropped for good, as no later row
    // can reach it.
    std::erase_if(active, [&](const Shape* shape) { return shape->bounds().yMax < y - 0.5f; });

    SpanBuffer overlapping;
    for (const Shape* shape : active) shape->emitSpans(y, overlapping);
    mergeSpans(overlapping, out, 0, width());
}

void ShapeListRenderer::evaluate(int row, const Span& span, Interval columns, Pixel8* pixels) const {
    for (int x = columns.first; x < columns.end; ++x) {
        const Vec2 centre{float(x) + 0.5f, float(row) + 0.5f};
        float sum = 0;
        // Two shapes that each cover half of a pixel give 0.75 here.
        for (const Shape* shape : span.shapes) sum = united(shape->coverage(centre), sum);
        *pixels++ = Pixel8::filled(toLevel(sum * 255));
    }
}

}  // namespace qv::wipe
