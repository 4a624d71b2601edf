// The root of a widget tree. It turns the pointer's events into hovering, pressing, dragging and releasing.
#pragma once

#include "viewer/child_list.h"
#include "viewer/events.h"

namespace qv {

class Container : public Listener {
public:
    /// Its children have no parent, and the container as their owner.
    bool addChild(Widget* widget);
    bool removeChild(Widget* widget) { return children_.remove(widget); }

    /// Returns whether the tree must be drawn again.
    bool deliverEvent(const UiEvent& event);
    void notify(const UiEvent& event, Subject* /*subject*/) override { handleEvent(event); }

    void markChanged() { changed_ = true; }
    void drawChildren();

    Vec2 pointerPosition() const { return pointer_; }
    Vec2 pointerDelta() const { return delta_; }
    bool isButtonDown() const { return buttonDown_; }

    /// The widget under the pointer, or the one being dragged.
    Widget* target() const { return top() ? &top()->hitTarget() : nullptr; }

private:
    void handleEvent(const UiEvent& event);
    Widget* top() const { return children_.hitChild(); }
    /// Whether there is a target at the pointer.
    bool findTarget();

    void press();
    void release();
    void hover();
    void drag();

    ChildList children_;
    Vec2 pointer_ = Vec2::zero;
    Vec2 delta_ = Vec2::zero;
    bool buttonDown_ = false;
    bool changed_ = false;
    bool busy_ = false;  // an event delivered meanwhile moves the pointer but is not routed
};

}  // namespace qv
