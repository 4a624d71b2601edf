// A circle or ellipse around its group's origin, dragged by its ring.
#pragma once

#include "viewer/handle_widget.h"

namespace qv {

class CircleHandle : public HandleWidget {
public:
    CircleHandle(std::string_view name, float radius) : HandleWidget(name), radius_(radius) { updateExtent(); }

    float radius() const { return radius_; }
    Squeeze squeeze() const { return squeeze_; }
    void setShape(float radius, Squeeze squeeze);

    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    bool drag(Vec2 point) override { return dragRadiusTo(distanceOf(point)); }
    void draw() override;

protected:
    /// From the centre, with the squeeze undone.
    float distanceOf(Vec2 point) const;
    /// Ignores a radius that is not finite.
    bool dragRadiusTo(float radius);
    /// In the current colour, before the squeeze.
    virtual void drawOutline() const { drawCircle(Vec2::zero, radius_); }

private:
    void updateExtent();

    float radius_;
    Squeeze squeeze_;
};

}  // namespace qv
