// What the draggable handles share: they tell their listeners, and show alike that they are held or under the pointer.
#pragma once

#include <cmath>

#include "viewer/drawing.h"
#include "viewer/events.h"
#include "viewer/widget.h"

namespace qv {

class HandleWidget : public Widget, public Subject {
public:
    using Widget::Widget;

    bool press(Vec2 point) override {
        notify(UiEvent(UiEventKind::Pressed, heldValue()));
        return Widget::press(point);
    }

    bool release() override {
        notify(UiEvent(UiEventKind::Released, heldValue()));
        return Widget::release();
    }

protected:
    /// What the events of a press and a release carry.
    virtual UiEvent::Value heldValue() const { return {}; }

    /// Ends a drag step that changed something: `return reportChange()`.
    bool reportChange(UiEvent::Value value = {}) {
        notify(UiEvent(UiEventKind::Changing, value));
        return true;
    }

    /// The pen for one part of the handle. The part that was hit is white while pressed and dashed under the pointer.
    Pen pen(UiColour colour, bool partWasHit = true) const {
        if (partWasHit && isPressed()) return {colourWhite};
        if (partWasHit && isHighlighted()) return {colour, colourWhite};
        return {colour};
    }

    /// Ends a hit test that found `found`, or missed when that is `Part::None`. Another part looks different.
    template <class Part>
    Hit hitPart(Part& held, Part found) {
        if (found != held && found != Part::None) invalidate();
        held = found;
        return hitIf(found != Part::None);
    }
};

/// Narrows a handle: below 1 along x, above 1 along y. At 0 and at infinity it is flat, and cannot be hit.
struct Squeeze {
    float aspect = 1;

    Vec2 factors() const { return aspect <= 1 ? Vec2{aspect, 1} : Vec2{1, 1 / aspect}; }
    Vec2 apply(Vec2 point) const { return {point.x * factors().x, point.y * factors().y}; }
    Vec2 undo(Vec2 point) const { return {point.x / factors().x, point.y / factors().y}; }

    /// From an "Aspect" parameter as a fraction: 0 leaves a shape alone, -1 and 1 flatten it.
    static Squeeze fromSigned(float amount) {
        return {amount <= 0 ? 1 - std::fmin(-amount, 1.0f) : 1 / (1 - std::fmin(amount, 1.0f))};
    }
};

inline bool isNear(float a, float b, float tolerance) { return std::abs(a - b) < tolerance; }

inline Vec2 turned(Vec2 point, float radians) {
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return {point.x * cosine - point.y * sine, point.x * sine + point.y * cosine};
}

/// Follows a pointer around a centre, across the seam at 180 degrees.
class TurnTracker {
public:
    void start(Vec2 fromCentre) { angle_ = std::atan2(fromCentre.y, fromCentre.x); }

    /// The degrees turned since the last call, the short way round.
    float step(Vec2 fromCentre) {
        const float before = angle_;
        start(fromCentre);
        return std::remainder((angle_ - before) * 57.29577791868204f, 360.0f);
    }

private:
    float angle_ = 0;
};

}  // namespace qv
