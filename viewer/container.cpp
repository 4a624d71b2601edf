/*
 * Tracks the pointer and its button, and routes each event to the child that the last hit test
 * chose. Pressing, releasing and hovering first finish with the old target and then look for a new
 * one; dragging keeps the old. Changes gather in one flag, which deliverEvent returns and drawing
 * clears.
 */
#include "viewer/container.h"

namespace qv {
namespace {

constexpr Vec2 hitTolerance{3, 3};
constexpr float leastMove = 0.001f;

/// Sets a flag for a scope, also one that an exception ends.
struct RaisedFlag {
    explicit RaisedFlag(bool& raised) : flag(raised) { flag = true; }
    // Lowers the flag rather than restoring it, so it must not be raised already; handleEvent
    // returns early in that case.
    ~RaisedFlag() { flag = false; }

    bool& flag;
};

}  // namespace

bool Container::addChild(Widget* widget) {
    // Comes first, as it turns away null and duplicates before the widget is used.
    if (!children_.add(widget)) return false;
    widget->attachTo(nullptr);
    widget->setOwner(this);
    changed_ |= widget->visible;
    return true;
}

bool Container::deliverEvent(const UiEvent& event) {
    notify(event, nullptr);
    return changed_;
}

void Container::drawChildren() {
    children_.drawChildren();
    changed_ = false;
}

void Container::handleEvent(const UiEvent& event) {
    using enum UiEventKind;
    if (event.kind != PointerMoved && event.kind != ButtonDown && event.kind != ButtonUp) return;
    if (const Vec2* position = std::get_if<Vec2>(&event.value)) {
        delta_ = *position - pointer_;
        pointer_ = *position;
    }
    if (event.kind != PointerMoved) buttonDown_ = event.kind == ButtonDown;

    // Stands after the pointer and button are noted, so a nested event still updates them.
    if (busy_) return;
    const RaisedFlag busy(busy_);
    switch (event.kind) {
        case ButtonDown: return press();
        case ButtonUp: return release();
        default: return buttonDown_ ? drag() : hover();
    }
}

// Replaces what top() returns, so callers must finish with the old child beforehand.
bool Container::findTarget() { return children_.hitTest(pointer_, hitTolerance).widget != nullptr; }

void Container::press() {
    if (top() && top()->routeDeactivate()) markChanged();
    if (findTarget() && top()->routePress(pointer_)) markChanged();
}

void Container::release() {
    // The held child hears of the release even if the pointer has left it.
    if (top() && top()->routeRelease()) markChanged();
    if (findTarget() && top()->routeActivate(pointer_)) markChanged();
}

void Container::hover() {
    if (std::abs(delta_.x) <= leastMove && std::abs(delta_.y) <= leastMove) return;
    const Widget* const before = target();
    if (top()) top()->routeDeactivate();
    if (findTarget()) top()->routeActivate(pointer_);
    if (target() != before) markChanged();
}

void Container::drag() {
    // No hit test here, so the held child keeps the drag wherever the pointer goes.
    if (top()) changed_ = top()->routeDrag(pointer_);
}

}  // namespace qv
