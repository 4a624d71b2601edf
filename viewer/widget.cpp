/*
 * Keeps a widget's rectangle and its links to parent and owner, and settles what the pointer hits.
 * `hitBounds` leaves a trail in `hitChild_`, which `hitTarget` follows later to route events.
 */
#include "viewer/widget.h"

#include "viewer/container.h"

namespace qv {

Widget::~Widget() {
    if (parent_)
        parent_->removeChild(this);
    else if (owner_)
        owner_->removeChild(this);
}

bool Widget::contains(Vec2 point, Vec2 tolerance) const {
    // With position 10, size 20 and tolerance 3, x hits from 7 to 33.
    return point.x + tolerance.x >= position_.x && position_.x + size_.x >= point.x - tolerance.x &&
           point.y + tolerance.y >= position_.y && position_.y + size_.y >= point.y - tolerance.y;
}

void Widget::setPosition(Vec2 position) {
    if (movable) setExtent(position, size_);
}

void Widget::setSize(Vec2 size) {
    if (resizable) setExtent(position_, size);
}

void Widget::setExtent(Vec2 position, Vec2 size) {
    position_ = position;
    size_ = size;
    // Told last, so that the parent can read the new rectangle.
    if (parent_) parent_->childChanged(this);
}

void Widget::attachTo(Widget* parent) {
    if (parent && !parent->addChild(this)) return;
    parent_ = parent;
    setOwner(parent ? parent->owner_ : nullptr);
}

void Widget::invalidate() const {
    if (owner_) owner_->markChanged();
}

bool Widget::isShownAt(Vec2 point) const {
    return point.x >= shownIn.xMin && point.x < shownIn.xMax && point.y >= shownIn.yMin && point.y < shownIn.yMax;
}

Hit Widget::hitBounds(Vec2 point, Vec2 tolerance) {
    const bool reachable = visible && enabled && isShownAt(point) && (!bounded || contains(point, tolerance));
    const Hit hit = reachable ? hitTest(point, tolerance) : Hit{};
    // A descendant's hit leaves `hitChild_` as `hitTest` set it; a miss or a blocked point clears
    // it.
    if (!hit.widget || hit.widget == this) hitChild_ = hit.widget;
    return hit;
}

bool Widget::release() {
    pressed_ = false;
    return true;
}

bool Widget::deactivate() {
    highlighted_ = false;
    return true;
}

// The descent ends where `hitChild_` is null or the widget itself.
Widget& Widget::hitTarget() { return passesOn() ? hitChild_->hitTarget() : *this; }

}  // namespace qv
