/*
 * Edits a radius by the distance of the pointer from the centre, with the squeeze undone so that
 * an ellipse is tested and dragged as a circle.
 */
#include "viewer/circle_handle.h"

namespace qv {

void CircleHandle::setShape(float radius, Squeeze squeeze) {
    if (radius == radius_ && squeeze.aspect == squeeze_.aspect) return;
    radius_ = radius;
    squeeze_ = squeeze;
    updateExtent();
}

void CircleHandle::updateExtent() {
    const Vec2 radii = squeeze_.factors() * radius_;
    // Cut to whole units towards zero: radii of 10.7 give an extent from -10, 20 wide.
    const Vec2 whole{std::trunc(radii.x), std::trunc(radii.y)};
    setExtent(whole * -1, whole * 2);
}

float CircleHandle::distanceOf(Vec2 point) const {
    const Vec2 round = squeeze_.undo(point);
    return std::hypot(round.x, round.y);
}

Hit CircleHandle::hitTest(Vec2 point, Vec2 tolerance) {
    return hitIf(isNear(distanceOf(point), radius_, tolerance.x)).asLine();
}

bool CircleHandle::dragRadiusTo(float radius) {
    // NaN differs from every radius, so it passes the first test and needs the second.
    if (radius == radius_ || !std::isfinite(radius)) return false;
    setShape(radius, squeeze_);
    return reportChange(radius);
}

void CircleHandle::draw() {
    const BoldLines bold;
    const GlFrame frame;
    // The outline is drawn as a circle, and this scale makes it an ellipse.
    frame.scale(squeeze_.factors());
    pen(colourOlive).draw([&] { drawOutline(); });
}

}  // namespace qv
