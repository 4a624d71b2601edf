#include "viewer/object_group.h"

#include "viewer/drawn_shapes.h"

namespace qv {

Bounds ObjectGroup::bounds() const {
    Bounds all = TransformWidget::bounds();
    if (children().empty() || !bounded) return all;
    const Bounds inside = children().bounds();
    for (const float x : {inside.xMin, inside.xMax}) {
        for (const float y : {inside.yMin, inside.yMax}) all.include(toParent({x, y}));
    }
    return all;
}

void ObjectGroup::childChanged(Widget* /*child*/) {
    bounded = children().allBounded();
    updateExtent();
}

namespace {

/// How near a child's line or the centre of its knob the pointer surely lies on what is drawn of it: within a bold
/// line's half width, as its handle may draw it at a smaller size, and the smallest knob's reach, the arrow's centre.
constexpr float childLineShows = 1.1f;
constexpr float childKnobShows = 1.5f;

}  // namespace

/// The children lie over the gizmo that carries them. Where a part of the gizmo is drawn under the pointer, a child
/// takes the pointer only where it surely shows over that part: on its line, where the gizmo's part is a line too, or
/// at the heart of its knob. Elsewhere, as everywhere, knobs come before lines: the nearer of the children's knob and
/// the gizmo's, then the children's line, then the gizmo's. Children folded flat are not hit: a point cannot be taken
/// into their frame, nor a drag's step.
Hit ObjectGroup::hitTest(Vec2 point, Vec2 tolerance) {
    const Vec2 factors = transform().scaleFactors();
    const auto hitInside = [&](Vec2 reach) {
        if (!foldsFlat())
            return hitChildren(toLocal(point), {reach.x / std::abs(factors.x), reach.y / std::abs(factors.y)});
        setHitChild(nullptr);
        return Hit{};
    };
    const Hit drawn = showsGizmo ? hitDrawn(point, tolerance) : Hit{};
    if (drawn) {
        // A child's reach does not take the pointer from what shows of the gizmo. Where a knob of the gizmo's lies
        // round the point, the pointer is at that knob's heart, and a child's line is the less likely to show there.
        const Hit over = hitInside(Vec2::one * childLineShows);
        if (over && (over.onLine ? drawn.onLine : over.distance < childKnobShows)) return over;
        return drawn;
    }
    Hit inside = hitInside(tolerance);
    if (inside.blocked) return inside;
    inside.distance *= std::sqrt(std::abs(factors.x * factors.y));
    const Hit knob = showsGizmo ? hitKnob(point, tolerance) : Hit{};
    if (inside && !inside.onLine && !(knob && knob.distance < inside.distance)) return inside;
    if (knob) return knob;
    if (inside) return inside;
    return showsGizmo ? hitLine(point, tolerance) : Hit{};
}

void ObjectGroup::draw() {
    if (showsGizmo) TransformWidget::draw();
    const GlFrame frame(drawnTranslation());
    if (has(mode(), GizmoPart::Rotate)) frame.rotate(transform().rotation);
    if (has(mode(), GizmoPart::Scales | GizmoPart::Aspect)) frame.scale(transform().scaleFactors());
    children().drawChildren();
}

}  // namespace qv
