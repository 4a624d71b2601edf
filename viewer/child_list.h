// The children of a group, a panel or the Viewer: drawn from the first, hit-tested from the last, never owned.
#pragma once

#include <vector>

#include "viewer/widget.h"

namespace qv {

class ChildList {
public:
    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ~ChildList() { clear(); }

    bool empty() const { return children_.empty(); }
    bool contains(const Widget* widget) const;
    const std::vector<Widget*>& widgets() const { return children_; }

    /// False for null, and for a widget that is there already or, when removing, is not. Who leaves is detached.
    bool add(Widget* widget);
    bool remove(Widget* widget);
    void clear();

    void setOwner(Container* owner) const;
    void drawChildren() const;

    Hit hitTest(Vec2 point, Vec2 tolerance);
    /// The child through which the last hit test found a widget; null when it found none.
    Widget* hitChild() const { return hitChild_; }

    /// Encloses the bounded children. All zero without children.
    Bounds bounds() const;
    bool allBounded() const;

private:
    std::vector<Widget*> children_;
    Widget* hitChild_ = nullptr;
};

}  // namespace qv
