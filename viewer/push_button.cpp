/*
 * Keeps a press apart from the value: armed_ follows the pointer during a drag, and the drawing
 * shows what a release would give.
 */
#include "viewer/push_button.h"

#include <utility>

#include "viewer/drawing.h"

namespace qv {

void PushButton::setValue(bool value, Notify tell) {
    // The new value is stored before the event goes out, so a listener already reads it.
    if (std::exchange(value_, value) != value && tell == Notify::Yes) notify(UiEvent(UiEventKind::ValueSet));
}

bool PushButton::press(Vec2 point) {
    armed_ = true;
    return Widget::press(point);
}

bool PushButton::drag(Vec2 point) {
    const bool inside = !bounded || contains(point);
    return std::exchange(armed_, inside) != inside;
}

bool PushButton::disarm() {
    Widget::release();
    return std::exchange(armed_, false);
}

bool PushButton::release() {
    // Disarming comes first and keeps the look steady: off and armed shows on, and so does on and
    // unarmed.
    if (disarm()) setValue(!value_, Notify::Yes);
    return true;
}

void PushButton::draw() {
    const GlFrame frame(position());
    drawLabel({size().x + 5, 0});
    drawFace();
    const BoldLines bold(isPressed() || isHighlighted());
    (showsOn() ? drawBevel : drawBevelInverted)(Vec2::zero, size());
}

void PushButton::drawFace() {
    // When it shows off, the face reaches one unit further on every side.
    const Vec2 rim = showsOn() ? Vec2::zero : Vec2::one;
    setColour(showsOn() ? colourOlive : colourPanelGrey);
    fillRect(rim * -1, size() + rim);
}

void PushButton::drawLabel(Vec2 at) const {
    if (!showsLabel) return;
    setColour(colourBlack);
    drawGlText(name(), at);
}

}  // namespace qv
