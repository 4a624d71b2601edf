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

Hit ObjectGroup::hitTest(Vec2 point, Vec2 tolerance) {
    if (const Hit gizmo = showsGizmo ? TransformWidget::hitTest(point, tolerance) : Hit{}) return gizmo;
    const Vec2 factors = transform().scaleFactors();
    return hitChildren(toLocal(point), {tolerance.x / std::abs(factors.x), tolerance.y / std::abs(factors.y)});
}

void ObjectGroup::draw() {
    {
        const GlFrame frame(drawnTranslation());
        if (has(mode(), GizmoPart::Rotate)) frame.rotate(transform().rotation);
        if (has(mode(), GizmoPart::Scales | GizmoPart::Aspect)) frame.scale(transform().scaleFactors());
        children().drawChildren();
    }
    if (showsGizmo) TransformWidget::draw();
}

}  // namespace qv
