// Shapes that are made of other shapes, which they own and place in their own local space.
#pragma once

#include "plugins/tools/wipe/shape.h"

namespace qv::wipe {

/// The child under one more placement.
class TransformShape final : public Shape {
public:
    explicit TransformShape(ShapePtr inner) { adopt(std::move(inner)); }

private:
    Bounds findBounds() override;
    float coverageAt(Vec2 pixel) const override { return child(0).coverage(pixel); }
    void emitRow(float y, SpanBuffer& out) const override { child(0).emitSpans(y, out); }
};

/// All that the child does not cover. The child's spans must follow one another without gaps.
class InvertShape final : public Shape {
public:
    explicit InvertShape(ShapePtr hole) { adopt(std::move(hole)); }

private:
    Bounds findBounds() override;
    float coverageAt(Vec2 pixel) const override { return 1 - child(0).coverage(pixel); }
    void emitRow(float y, SpanBuffer& out) const override;
};

/// The union of the children.
class ShapeGroup final : public Shape {
public:
    explicit ShapeGroup(ShapeList members);

private:
    Bounds findBounds() override;
    float coverageAt(Vec2 pixel) const override;
    void emitRow(float y, SpanBuffer& out) const override;
};

/// What both children cover.
class IntersectShape : public Shape {
public:
    IntersectShape(ShapePtr a, ShapePtr b);

private:
    Bounds findBounds() override;
    float coverageAt(Vec2 pixel) const override { return child(0).coverage(pixel) * child(1).coverage(pixel); }
    void emitRow(float y, SpanBuffer& out) const override;
};

/// A unit shape with a hole of its own form, `holeScale` times as large.
template <class Unit>
class RingShape final : public IntersectShape {
public:
    explicit RingShape(float holeScale)
        : IntersectShape(makeShape<Unit>({}),
                         makeShape<InvertShape>({}, makeShape<Unit>({.scale = {holeScale, holeScale}}))) {}
};

}  // namespace qv::wipe
