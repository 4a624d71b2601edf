// What all the shapes of a pattern share: a placement in their parent, and two ways of telling what they cover.
#pragma once

#include <memory>

#include "imaging/matrix.h"
#include "imaging/object.h"
#include "imaging/scalar.h"
#include "plugins/tools/wipe/spans.h"

namespace qv::wipe {

/// Takes a shape's local space to its parent's: scale, then rotation, then translation.
struct Placement {
    Vec2 scale = Vec2::one;
    float angle = 0;  ///< in radians
    Vec2 translation = Vec2::zero;
};

/// Pixel space has x to the right and y downwards. Once its bounds are computed, all bands may read a shape at once.
class Shape : public Object {
public:
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    void place(const Placement& placement);
    void setScale(Vec2 scale) { place({scale, placement_.angle, placement_.translation}); }
    void setTranslation(Vec2 translation) { place({placement_.scale, placement_.angle, translation}); }

    // These three reach all the shapes within this one.

    void updateMatrices();
    /// A hard shape fills its rows solid; a soft one fades out over the last pixel diagonal inside its outline.
    void setFlag(bool soft);
    /// Widens that fade, until the next placement.
    void setSoftness(float softness);

    void computeBounds() { bounds_ = findBounds(); }
    const Bounds& bounds() const { return bounds_; }

    /// From 0 to 1. A shape that its own scale has flattened covers nothing.
    float coverage(Vec2 pixel) const { return flattened_ ? 0 : coverageAt(pixel); }
    /// Appends the spans of the row whose centre is `y`, from left to right.
    void emitSpans(float y, SpanBuffer& out) const {
        if (!flattened_) emitRow(y, out);
    }

protected:
    Shape() = default;

    /// Makes this shape's local space the child's parent space.
    void adopt(std::unique_ptr<Shape> child);
    const std::vector<std::unique_ptr<Shape>>& children() const { return children_; }
    Shape& child(int index) const { return *children_[index]; }

    const Matrix3& localToPixel() const { return localToPixel_; }
    const Matrix3& pixelToLocal() const { return pixelToLocal_; }
    /// The width of the soft edge along each local axis, in local units.
    Vec2 feather() const { return feather_; }
    bool isSoft() const { return soft_; }

private:
    virtual Bounds findBounds() = 0;
    virtual float coverageAt(Vec2 pixel) const = 0;
    virtual void emitRow(float y, SpanBuffer& out) const = 0;

    void passPlacementTo(Shape& child) const;

    Placement placement_;
    Matrix3 localToParent_, parentToLocal_;
    Matrix3 parentToPixel_, pixelToParent_;
    Matrix3 localToPixel_, pixelToLocal_;
    Vec2 feather_{};
    bool flattened_ = false;
    bool soft_ = false;
    Bounds bounds_ = Bounds::empty;
    std::vector<std::unique_ptr<Shape>> children_;
};

using ShapePtr = std::unique_ptr<Shape>;
using ShapeList = std::vector<ShapePtr>;

template <class S, class... Args>
ShapePtr makeShape(const Placement& placement, Args&&... args) {
    ShapePtr shape = std::make_unique<S>(std::forward<Args>(args)...);
    shape->place(placement);
    return shape;
}

/// Toward zero, for any position that a wild scale may give.
inline int toColumn(float x) { return toInt(limitCoordinate(x)); }

constexpr Bounds united(const Bounds& a, const Bounds& b) {
    return {std::min(a.xMin, b.xMin), std::max(a.xMax, b.xMax), std::min(a.yMin, b.yMin), std::max(a.yMax, b.yMax)};
}

/// Of two coverages that are taken to be independent. Where either is whole so is the union, which the sum in float
/// may round to a hair below 1.
constexpr float united(float a, float b) { return a == 1 || b == 1 ? 1 : a + b - a * b; }

}  // namespace qv::wipe
