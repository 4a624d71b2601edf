// What groups and panels share: a widget with children, whose rectangle follows theirs.
#pragma once

#include "viewer/child_list.h"

namespace qv {

/// `Base` is the kind of widget it is otherwise. The derived class takes its new extent in `childChanged`.
template <class Base>
class ParentWidget : public Base {
public:
    using Base::Base;

    const ChildList& children() const { return children_; }

    /// Children join through `Widget::attachTo`.
    bool addChild(Widget* child) override {
        if (!children_.add(child)) return false;
        this->childChanged(child);
        return true;
    }

    bool removeChild(Widget* child) override {
        if (!children_.remove(child)) return false;
        if (this->hitChild() == child) this->setHitChild(nullptr);
        this->childChanged(child);
        return true;
    }

    void clear() {
        while (!children_.empty()) removeChild(children_.widgets().front());
    }

    void setOwner(Container* owner) override {
        Base::setOwner(owner);
        children_.setOwner(owner);
    }

protected:
    /// The point and the tolerance are in the children's frame.
    Hit hitChildren(Vec2 point, Vec2 tolerance) {
        const Hit hit = children_.hitTest(point, tolerance);
        this->setHitChild(children_.hitChild());
        return hit;
    }

private:
    ChildList children_;
};

}  // namespace qv
