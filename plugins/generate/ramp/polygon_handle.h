// The outline of a regular polygon around its group's origin, dragged by a side, and its control.
#pragma once

#include "viewer/circle_handle.h"
#include "viewer/param_control.h"

namespace qv::ramp {

/// With a flat bottom. Both draw nothing unless the radius, that of the corners, is positive.
void drawPolygon(Vec2 centre, float radius, int sides);
inline void drawDashedPolygon(Vec2 centre, float radius, int sides, UiColour a, UiColour b) {
    Pen{a, b}.draw([&] { drawPolygon(centre, radius, sides); });
}

class PolygonHandle final : public CircleHandle {
public:
    PolygonHandle(std::string_view name, float radius, int sideCount) : CircleHandle(name, radius), sides(sideCount) {}

    int sides;

    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    bool drag(Vec2 point) override { return dragRadiusTo(distanceOf(point) * hitScale_); }

private:
    void drawOutline() const override { drawPolygon(Vec2::zero, radius(), sides); }

    /// The radius over the distance of the point that was hit, so that the side follows the pointer.
    float hitScale_ = 1;
};

/// Only the radius is ever written.
struct PolygonBinding {
    int radius = 0, aspect = 0, sides = 0;
};

class PolygonControl final : public HandleControl<PolygonHandle, PolygonBinding> {
public:
    PolygonControl(std::string_view name, const PolygonBinding& params) : HandleControl(params, name, 1.0f, 4) {}

    void pushToParams() override { setScaledParamValue(params_.radius, handle_.radius()); }
    void pullFromParams() override;
    void drawLabels() override { drawParamName(params_.radius); }
};

}  // namespace qv::ramp
