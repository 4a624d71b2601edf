/*
 * Keeps a group's widgets in drawing order and finds the one under the pointer. Hit testing runs
 * against that order and remembers the child it chose, through which callers route later events.
 * Adding only lists a widget; its owner and parent are the caller's to set, while removing also
 * detaches it.
 */
#include "viewer/child_list.h"

#include <algorithm>
#include <tuple>

namespace qv {

bool ChildList::contains(const Widget* widget) const { return std::ranges::count(children_, widget) != 0; }

bool ChildList::add(Widget* widget) {
    if (!widget || contains(widget)) return false;
    children_.push_back(widget);
    return true;
}

bool ChildList::remove(Widget* widget) {
    if (!std::erase(children_, widget)) return false;
    // Otherwise hitChild() would go on returning a widget that has left.
    if (hitChild_ == widget) hitChild_ = nullptr;
    widget->attachTo(nullptr);
    return true;
}

// Takes the front anew each time, so no iterator is held while a widget is being detached.
void ChildList::clear() {
    while (!empty()) remove(children_.front());
}

void ChildList::setOwner(Container* owner) const {
    for (Widget* child : children_) child->setOwner(owner);
}

void ChildList::drawChildren() const {
    for (Widget* child : children_) {
        if (child->visible) child->draw();
    }
}

Hit ChildList::hitTest(Vec2 point, Vec2 tolerance) {
    // Knobs come before lines, since a knob beneath a line shows around it: the nearest knob, else the topmost line.
    // A panel that blocks hides what lies beneath it.
    Hit knob, line;
    Widget *knobChild = nullptr, *lineChild = nullptr;
    // Tested before it is decremented, so the unsigned index ends at 0 and an empty list is
    // skipped.
    for (std::size_t i = children_.size(); i-- > 0;) {
        const Hit hit = children_[i]->hitBounds(point, tolerance);
        if (!hit) continue;
        if (hit.onLine) {
            if (!line) std::tie(line, lineChild) = std::pair(hit, children_[i]);
        } else if (hit.blocked) {
            // knobChild stays null: the hit is passed on as blocked, but no child is remembered.
            if (!knob && !line) knob = hit;
            break;
        } else if (!knob || hit.distance < knob.distance) {
            // Among equally near knobs the topmost stays, as only a smaller distance replaces it.
            std::tie(knob, knobChild) = std::pair(hit, children_[i]);
        }
    }
    hitChild_ = knob ? knobChild : lineChild;
    return knob ? knob : line;
}

Bounds ChildList::bounds() const {
    // Stays Bounds::empty if there are children but none is bounded.
    Bounds all = empty() ? Bounds::zero : Bounds::empty;
    for (const Widget* child : children_) {
        if (!child->bounded) continue;
        all.include(child->position());
        all.include(child->position() + child->size());
    }
    return all;
}

bool ChildList::allBounded() const { return std::ranges::all_of(children_, &Widget::bounded); }

}  // namespace qv
