#include "viewer/object_group.h"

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

/// The children lie over the gizmo that carries them. As everywhere, knobs come before lines: the nearer of the
/// children's knob and the gizmo's, then the children's line, then the gizmo's. Children folded flat are not hit: a
/// point cannot be taken into their frame, nor a drag's step.
Hit ObjectGroup::hitTest(Vec2 point, Vec2 tolerance) {
    const Vec2 factors = transform().scaleFactors();
    Hit inside;
    if (foldsFlat())
        setHitChild(nullptr);
    else
        inside = hitChildren(toLocal(point), {tolerance.x / std::abs(factors.x), tolerance.y / std::abs(factors.y)});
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
