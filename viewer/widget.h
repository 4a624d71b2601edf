// The base of everything that the Viewer draws and the pointer can take hold of.
//
// A widget's rectangle, and every point it is given, are in its parent's frame, with y upwards. Parents do not own
// their children: either may be destroyed first.
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "imaging/vector.h"

namespace qv {

class Container;
class Widget;

/// The answer of a hit test. False when the search goes on to the widgets behind.
struct Hit {
    Widget* widget = nullptr;
    bool blocked = false;
    /// Found on a thin line or ring. A knob beneath it shows around the line, so the search goes on for one.
    bool onLine = false;
    /// From the pointer to the centre of the knob that was found, in the frame of the point. Of two knobs under the
    /// pointer the nearer is taken, and of two as near the topmost.
    float distance = 0;

    explicit operator bool() const { return widget || blocked; }
    Hit asLine() const { return {.widget = widget, .blocked = blocked, .onLine = widget != nullptr}; }
    Hit at(float knobDistance) const { return {.widget = widget, .blocked = blocked, .distance = knobDistance}; }
};

/// The point is taken, but no widget wants the event.
inline constexpr Hit hitBlocked{.blocked = true};

class Widget {
public:
    static constexpr Bounds everywhere{-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};

    struct StateFlags {
        bool enabled, visible;
    };

    explicit Widget(std::string_view name) : name_(name) {}
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    virtual ~Widget();

    bool enabled = true;  ///< takes events
    bool visible = true;
    bool bounded = true;  ///< can be hit only inside its rectangle
    /// The part of its parent's frame that its drawing is confined to, lower edges included and upper ones not.
    /// What cannot be seen cannot be pressed: elsewhere the pointer does not reach it, whatever the tolerance.
    Bounds shownIn = everywhere;
    bool movable = true;
    bool resizable = true;

    void setStateFlags(StateFlags flags) {
        enabled = flags.enabled;
        visible = flags.visible;
    }

    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_ = name; }
    virtual Widget* findByName(std::string_view name) { return !name.empty() && name == name_ ? this : nullptr; }

    // ---- Geometry

    Vec2 position() const { return position_; }
    Vec2 size() const { return size_; }
    float scale() const { return scale_; }
    /// Edges included.
    bool contains(Vec2 point, Vec2 tolerance = Vec2::zero) const;
    bool isShownAt(Vec2 point) const;

    virtual void setPosition(Vec2 position);
    virtual void setSize(Vec2 size);
    virtual void setScale(float scale) { scale_ = scale; }
    virtual Vec2 minSize() const { return Vec2::zero; }
    virtual Vec2 maxSize() const { return Vec2::one * std::numeric_limits<float>::max(); }
    virtual Vec2 toLocal(Vec2 point) const { return point - position_; }

    // ---- The tree

    Widget* parent() const { return parent_; }
    Container* owner() const { return owner_; }

    /// Nothing changes when `parent` refuses. Null forgets parent and owner, without telling either.
    void attachTo(Widget* parent);
    virtual void setOwner(Container* owner) { owner_ = owner; }
    virtual bool addChild(Widget* /*child*/) { return false; }
    virtual bool removeChild(Widget* /*child*/) { return false; }
    virtual void childChanged(Widget* /*child*/) {}

    // ---- Drawing and the pointer. The handlers return whether the Viewer must redraw.

    virtual void draw() = 0;
    /// Has the Viewer redraw after the present event.
    void invalidate() const;

    /// `hitTest`, for a widget that is visible, enabled, shown at the point and, if bounded, near it.
    Hit hitBounds(Vec2 point, Vec2 tolerance);
    /// A widget that answers with a descendant also names the child that leads there, by `setHitChild`.
    virtual Hit hitTest(Vec2 point, Vec2 tolerance) = 0;

    virtual bool drag(Vec2 point) = 0;
    virtual bool press(Vec2 /*point*/) { return pressed_ = true; }
    virtual bool release();
    /// The pointer has come over the widget; it has left, or a press begins.
    virtual bool activate(Vec2 /*point*/) { return highlighted_ = true; }
    virtual bool deactivate();

    bool isPressed() const { return pressed_; }
    bool isHighlighted() const { return highlighted_; }

    // ---- Routing to the widget that the last hit test found, which is this one or a descendant

    Widget& hitTarget();
    bool routeDrag(Vec2 point) { return hitTarget().drag(toTarget(point)); }
    bool routePress(Vec2 point) { return hitTarget().press(toTarget(point)); }
    bool routeActivate(Vec2 point) { return hitTarget().activate(toTarget(point)); }
    bool routeRelease() { return hitTarget().release(); }
    bool routeDeactivate() { return hitTarget().deactivate(); }

protected:
    Hit hitIf(bool hit) { return {hit ? this : nullptr}; }
    Widget* hitChild() const { return hitChild_; }
    void setHitChild(Widget* child) { hitChild_ = child; }

    /// For a rectangle that follows from the widget's own values, movable or not. Tells the parent.
    void setExtent(Vec2 position, Vec2 size);
    void setExtent(const Bounds& bounds) { setExtent(bounds.lower(), bounds.upper() - bounds.lower()); }

private:
    bool passesOn() const { return hitChild_ && hitChild_ != this; }
    Vec2 toTarget(Vec2 point) const { return passesOn() ? hitChild_->toTarget(toLocal(point)) : point; }

    std::string name_;
    Container* owner_ = nullptr;
    Widget* parent_ = nullptr;
    Widget* hitChild_ = nullptr;
    Vec2 position_ = Vec2::zero;
    Vec2 size_ = Vec2::zero;
    float scale_ = 1;
    bool pressed_ = false;
    bool highlighted_ = false;
};

}  // namespace qv
