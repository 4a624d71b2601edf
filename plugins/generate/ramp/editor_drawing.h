// What the gradient editor's widgets share: a layout that may stand upright, and strips of blended colour.
#pragma once

#include "plugins/generate/ramp/colour_ramp.h"
#include "viewer/drawing.h"

namespace qv::ramp {

enum class Orientation { Vertical, Horizontal };

/// From (along the widget, across it) to (x, y), and back.
constexpr Vec2 oriented(Vec2 v, Orientation orientation) {
    return orientation == Orientation::Horizontal ? v : Vec2{v.y, v.x};
}

constexpr Vec2 atLeast(Vec2 size, Vec2 least) { return {std::max(size.x, least.x), std::max(size.y, least.y)}; }

constexpr UiColour withoutAlpha(const RampColour& colour) { return {colour.red, colour.green, colour.blue}; }
constexpr RampColour withAlpha(UiColour colour, float alpha = 1) {
    return {colour.red, colour.green, colour.blue, alpha};
}

/// A strip whose colour runs evenly from each edge to the next. Nothing else may be drawn until the end of its scope.
class ShadedStrip {
public:
    ShadedStrip() {
        glGetIntegerv(GL_SHADE_MODEL, &shadeModel_);
        glShadeModel(GL_SMOOTH);
        glBegin(GL_QUAD_STRIP);
    }
    ShadedStrip(const ShadedStrip&) = delete;
    ShadedStrip& operator=(const ShadedStrip&) = delete;
    ~ShadedStrip() {
        glEnd();
        glShadeModel(GLenum(shadeModel_));
    }

    void addEdge(const RampColour& colour, Vec2 from, Vec2 to) const {
        glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
        glVertex2f(from.x, from.y);
        glVertex2f(to.x, to.y);
    }

private:
    GLint shadeModel_ = GL_SMOOTH;
};

}  // namespace qv::ramp
