/*
 * Lays tabs out in a row, draws them overlapping and keeps one of them selected. No index of the
 * selection is stored: it is read from the buttons' own values, so a released tab first turns
 * itself on and then has its box turn the others off.
 */
#include "viewer/tab_box.h"

namespace qv {

Hit TabButton::hitTest(Vec2 point, Vec2 tolerance) {
    const Vec2 half = size() * 0.5f;
    const Vec2 offset = point - (position() + half);
    // Strict, so a tab of no size is missed at a tolerance of 0.
    return hitIf(std::abs(offset.x) - half.x < tolerance.x && std::abs(offset.y) - half.y < tolerance.y);
}

bool TabButton::release() {
    // A tab that is already on skips this, so a click cannot turn it off. Until select() has run
    // two tabs can be on, and selected() gives the earlier.
    if (disarm() && !value()) {
        setValue(true, Notify::Yes);
        if (auto* box = dynamic_cast<TabBox*>(parent())) box->select(*this);
    }
    return true;
}

void TabButton::drawFace() {
    setColour(showsOn() ? colourTabSelected : colourPanelGrey);
    fillTab(Vec2::one, size() - Vec2::unitY);
}

void TabButton::draw() {
    const GlFrame frame(position());
    drawFace();
    drawLabel(labelOffset_);
    const bool lively = isPressed() || isHighlighted();
    const float inset = lively ? 2 : 1;
    const BoldLines bold(lively);
    drawTabBevel(Vec2::one, {size().x - inset + 1, size().y - inset});
}

void TabBox::addButton(TabButton& button) {
    button.setPosition(children().empty() ? position() : buttonAt(buttonCount() - 1).position() + buttonStep_);
    button.attachTo(this);
}

void TabBox::select(const TabButton& button) {
    for (std::size_t i = 0; i < buttonCount(); ++i) {
        if (&buttonAt(i) != &button) buttonAt(i).setValue(false, PushButton::Notify::Yes);
    }
}

TabButton* TabBox::selected() const {
    for (std::size_t i = 0; i < buttonCount(); ++i) {
        if (buttonAt(i).value()) return &buttonAt(i);
    }
    return nullptr;
}

/// Each tab overlaps its right neighbour, and the selected one both.
void TabBox::draw() {
    for (std::size_t i = buttonCount(); i-- > 0;) {
        if (buttonAt(i).visible && !buttonAt(i).value()) buttonAt(i).draw();
    }
    if (TabButton* front = selected(); front && front->visible) front->draw();
}

}  // namespace qv
