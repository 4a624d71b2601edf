// Rasterises shapes into a matte, row by row and span by span.
#pragma once

#include "imaging/operation.h"
#include "plugins/tools/wipe/shape.h"

namespace qv::wipe {

/// Writes the matte's level into all four bytes of every pixel of the region.
class ShapeRenderer : public Generator<Map8> {
private:
    void processBand(Map8& map) final;

    /// Sorted spans that do not overlap, for the row whose centre is `y`. A band asks for its rows from the top down.
    virtual void emitSpans(float y, SpanBuffer& out) = 0;
    /// `pixels` are those of `columns`, the part of `span` that lies in the region.
    virtual void evaluate(int row, const Span& span, Interval columns, Pixel8* pixels) const = 0;
};

/// The union of a list of shapes.
class ShapeListRenderer final : public ShapeRenderer {
public:
    explicit ShapeListRenderer(ShapeList shapes) : shapes_(std::move(shapes)) {}

private:
    /// How far down the list a band has come, and which of the shapes before that still cross its rows.
    struct BandCursor {
        std::size_t next = 0;
        std::vector<const Shape*> active;
    };

    void start(Map8& map) override;
    void emitSpans(float y, SpanBuffer& out) override;
    void evaluate(int row, const Span& span, Interval columns, Pixel8* pixels) const override;

    ShapeList shapes_;
    std::vector<const Shape*> visible_;  // by their top
    std::vector<BandCursor> cursors_;
};

}  // namespace qv::wipe
