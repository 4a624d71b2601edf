// A rectangle around child widgets, which share its frame. It never takes the pointer itself.
#pragma once

#include "viewer/drawing.h"
#include "viewer/parent_widget.h"

namespace qv {

class BoxPanel : public ParentWidget<Widget> {
public:
    explicit BoxPanel(std::string_view name) : ParentWidget(name) { movable = resizable = false; }

    UiColour panelColour = colourPanelGrey;
    bool drawsBackground = true;
    /// Keeps the pointer from the widgets behind it.
    bool opaque = true;

    void updateExtent() {
        bounded = children().allBounded();
        setExtent(children().bounds());
    }
    void childChanged(Widget* /*child*/) override { updateExtent(); }
    Vec2 toLocal(Vec2 point) const override { return point; }

    Hit hitTest(Vec2 point, Vec2 tolerance) override {
        const Hit hit = hitChildren(point, tolerance);
        return !hit && opaque ? hitBlocked : hit;
    }
    bool drag(Vec2 /*point*/) override { return false; }

    void draw() override {
        if (drawsBackground) drawBackground();
        children().drawChildren();
    }

protected:
    virtual void drawBackground() {
        setColour(panelColour);
        fillRect(position(), position() + size());
    }
};

}  // namespace qv
