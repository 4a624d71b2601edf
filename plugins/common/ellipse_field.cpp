/*
 * Keeps the matrix that takes the ellipse to the unit circle and uses it to find the part of a row
 * that lies inside; `update` has to run once `pixelAspect` is set and before `rowSpan` or
 * `applyLaw`, which read the matrix.
 */
#include "plugins/common/ellipse_field.h"

namespace qv {

void EllipseField::update() {
    Vec2 scale{safeReciprocal(ellipse_.radii.x), safeReciprocal(ellipse_.radii.y)};
    // With every point taken to the centre, no row crosses the rim.
    if (scale.x == 0 || scale.y == 0) scale = Vec2::zero;
    transform_ = Matrix3()
                     .translate(-ellipse_.centre.x, -ellipse_.centre.y)
                     .scale(pixelAspect, 1)
                     .rotate(-ellipse_.angle)
                     .scale(scale.x, scale.y);
}

Bounds EllipseField::bounds() const {
    const Vec2 centre = ellipse_.centre;
    const float reach = std::max(ellipse_.radii.x, ellipse_.radii.y);
    return {centre.x - reach, centre.x + reach, centre.y - reach, centre.y + reach};
}

Range EllipseField::rowSpan(int y) const {
    constexpr float stride = 100;
    const float middle = float(y) + 0.5f;
    const Vec2 start = transform_.transform({0, middle});
    // The row is followed as a line from x = 0 to x = `stride`, and the crossings are fractions of
    // that step: 0.25 means x = 25.
    const auto crossings = circleRowSpan(start, transform_.transform({stride, middle}) - start);
    if (!crossings) return Range::zero;
    Range span{stride * crossings->first, stride * crossings->second};
    sortPair(span.min, span.max);
    return span;
}

}  // namespace qv
