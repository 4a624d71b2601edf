// The tie between a widget and the parameters it stands for. Dragging pushes values; every draw pulls them.
#pragma once

#include <utility>
#include <vector>

#include "viewer/events.h"
#include "viewer/param_access.h"
#include "viewer/widget.h"

namespace qv {

class Viewer;

/// A parameter index of 0 is no binding: nothing is written or named for it.
class ParamControl : public Listener {
public:
    Widget* widget() const { return widget_; }
    void setViewer(Viewer* viewer) { viewer_ = viewer; }

    /// Has `other` pulled after every push of this control.
    void link(ParamControl& other) { linked_.push_back(&other); }

    /// Pushes when the widget's value is changing, released or set, then refreshes the linked controls.
    void notify(const UiEvent& event, Subject* subject) override;

    virtual void pushToParams() = 0;
    virtual void pullFromParams() = 0;
    /// Names the parameters under the pointer, by `drawParamName`.
    virtual void drawLabels() {}

protected:
    /// For the derived class's constructor: what is drawn, and whose events are followed.
    void bind(Widget& widget, Subject& subject);

    Viewer& viewer() const { return *viewer_; }
    void refreshLinked();

    /// The readers give `unbound` for index 0.
    int paramInt(int index, int unbound = 0) const;
    float paramValue(int index, float unbound = 0) const;
    /// A parameter in percent, as a fraction.
    float fractionValue(int index, float unbound = 0) const;
    float scaledParamValue(int index, float unbound = 0, ParamAccess::Along along = ParamAccess::Along::Down) const;
    Vec2 scaledPointValue(int index, Vec2 unbound = Vec2::zero) const;

    void setParamValue(int index, float value) const;
    void setScaledParamValue(int index, float value, ParamAccess::Along along = ParamAccess::Along::Down) const;
    void setScaledPointValue(int index, Vec2 point) const;
    void drawParamName(int index) const;

private:
    Widget* widget_ = nullptr;
    Subject* subject_ = nullptr;
    Viewer* viewer_ = nullptr;
    std::vector<ParamControl*> linked_;
};

/// A control that holds its widget, and the indices of its parameters in a `Params`.
template <class HandleType, class Params>
class HandleControl : public ParamControl {
public:
    HandleType& handle() { return handle_; }

protected:
    template <class... Arguments>
    explicit HandleControl(const Params& params, Arguments&&... arguments)
        : params_(params), handle_(std::forward<Arguments>(arguments)...) {
        bind(handle_, handle_);
    }

    const Params params_;
    HandleType handle_;
};

}  // namespace qv
