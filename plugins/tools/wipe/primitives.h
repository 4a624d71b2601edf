// The three unit shapes that every pattern is made of.
#pragma once

#include "plugins/tools/wipe/line_clipping.h"
#include "plugins/tools/wipe/shape.h"

namespace qv::wipe {

/// A convex outline, and a core within it that the soft edge does not reach. A row is solid where it crosses the
/// core, and evaluated from there out to the outline.
class Primitive : public Shape {
private:
    Bounds findBounds() final { return boundsOfLocalBox(localBox()); }
    float coverageAt(Vec2 pixel) const final { return localCoverage(pixelToLocal().transform(pixel)); }
    void emitRow(float y, SpanBuffer& out) const final;

    Bounds boundsOfLocalBox(const Bounds& box) const;

    // All in local space.
    virtual Bounds localBox() const { return Bounds::symmetric; }
    virtual float localCoverage(Vec2 q) const = 0;
    /// The direction of a row as the two functions below want it.
    virtual Vec2 rowDirection(Vec2 d) const { return d; }
    virtual Chord crossOutline(const Line& row) const = 0;
    virtual Chord crossCore(const Line& row) const = 0;
};

/// The square from -1 to 1.
class BoxShape final : public Primitive {
    float localCoverage(Vec2 q) const override;
    Chord crossOutline(const Line& row) const override { return clipLineToBox(row, Vec2::one); }
    Chord crossCore(const Line& row) const override;
};

/// The disc of radius 1.
class EllipseShape final : public Primitive {
    float localCoverage(Vec2 q) const override;
    Chord crossOutline(const Line& row) const override { return clipLineToDisc(row, 1); }
    Chord crossCore(const Line& row) const override;
};

/// The unit triangle, with its apex towards positive y.
class TriangleShape final : public Primitive {
    Bounds localBox() const override { return {-1, 1, triangleBase, 1.1547005f}; }
    float localCoverage(Vec2 q) const override;
    Vec2 rowDirection(Vec2 d) const override;
    Chord crossOutline(const Line& row) const override { return clipLineToTriangle(row, Vec2::one); }
    Chord crossCore(const Line& row) const override;
};

}  // namespace qv::wipe
