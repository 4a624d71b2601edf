// A transform that places child widgets. Its gizmo, when shown, is drawn over them and hit before them.
#pragma once

#include "viewer/parent_widget.h"
#include "viewer/transform_widget.h"

namespace qv {

class ObjectGroup final : public ParentWidget<TransformWidget> {
public:
    using ParentWidget::ParentWidget;

    bool showsGizmo = true;

    Bounds bounds() const override;
    void childChanged(Widget* child) override;
    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    void draw() override;
};

}  // namespace qv
