/*
 * Draws a regular polygon and finds which side the pointer is on. Drawing and hit testing both
 * take their corners from `cornerOf`, so they agree on where the sides lie. A hit also sets the
 * scale by which later drags turn a distance into a radius.
 */
#include "plugins/generate/ramp/polygon_handle.h"

#include "plugins/generate/ramp/ramp_generators.h"

namespace qv::ramp {
namespace {

// The half step centres side 0, which runs from corner -1 to corner 0, on -90 degrees: with four
// sides, these corners lie at -135 and -45 degrees.
Vec2 cornerOf(int corner, float radius, int sides) {
    return turned({radius, 0}, (float(corner) + 0.5f) * 2 * pi / float(sides) - pi / 2);
}

/// Near the line through a side, and closer to the side's second corner than one side's length. The band reaches past
/// that corner as far as the side is long.
bool isNearSide(Vec2 point, Vec2 from, Vec2 to, float tolerance, float reach) {
    const Vec2 side = to - from;
    const Vec2 offset = point - to;
    const float length = side.length();
    const float across = length > 0 ? (side.x * offset.y - side.y * offset.x) / length : 0;
    return std::abs(across) < tolerance && offset.length() < reach;
}

}  // namespace

void drawPolygon(Vec2 centre, float radius, int sides) {
    if (!(radius > 0)) return;
    const GlFrame frame(centre);
    glBegin(GL_LINE_LOOP);
    for (int corner = 0; corner < sides; ++corner) {
        const Vec2 point = cornerOf(corner, radius, sides);
        glVertex2f(point.x, point.y);
    }
    glEnd();
}

Hit PolygonHandle::hitTest(Vec2 point, Vec2 tolerance) {
    const Vec2 regular = squeeze().undo(point);
    const float reach = (cornerOf(0, 1, sides) - cornerOf(-1, 1, sides)).length() * radius();
    for (int side = 0; side < sides; ++side) {
        const Vec2 from = cornerOf(side - 1, radius(), sides);
        if (isNearSide(regular, from, cornerOf(side, radius(), sides), tolerance.x, reach)) {
            // A side's middle is nearer the centre than its corners. On a square of radius 100,
            // grabbed about 70.7 out, the scale is about 1.41, so dragging to a distance of 80
            // gives a radius of about 113.
            hitScale_ = radius() / distanceOf(point);
            return hitIf(true);
        }
    }
    return {};
}

void PolygonControl::pullFromParams() {
    handle_.setShape(scaledParamValue(params_.radius, handle_.radius()),
                     Squeeze::fromSigned(fractionValue(params_.aspect)));
    handle_.sides = clampInt(paramInt(params_.sides, handle_.sides), RampPolygon::fewestSides, RampPolygon::mostSides);
}

}  // namespace qv::ramp
