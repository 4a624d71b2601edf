/*
 * Carries values between a widget and its parameters by way of the viewer. An event from the bound
 * subject makes the derived class push, and the linked controls then pull. The helpers test the
 * index before they touch the viewer, which must be set before any call with a nonzero index.
 */
#include "viewer/param_control.h"

#include "viewer/viewer.h"

namespace qv {

void ParamControl::bind(Widget& widget, Subject& subject) {
    widget_ = &widget;
    subject_ = &subject;
    connect(&subject);
}

void ParamControl::notify(const UiEvent& event, Subject* subject) {
    using enum UiEventKind;
    if (subject != subject_ || (event.kind != Changing && event.kind != Released && event.kind != ValueSet)) return;
    pushToParams();
    refreshLinked();
}

void ParamControl::refreshLinked() {
    for (ParamControl* other : linked_) {
        // Links are followed one step only: the other control's own links are not visited from
        // here, so two controls may link each other.
        if (other != this) other->pullFromParams();
    }
}

int ParamControl::paramInt(int index, int unbound) const { return index ? viewer_->paramInt(index) : unbound; }

float ParamControl::paramValue(int index, float unbound) const {
    return index ? float(viewer_->paramValue(index)) : unbound;
}

float ParamControl::fractionValue(int index, float unbound) const {
    // 25 percent gives 0.25, while unbound is returned undivided and so must already be a
    // fraction.
    return index ? float(viewer_->paramValue(index) / 100) : unbound;
}

float ParamControl::scaledParamValue(int index, float unbound, ParamAccess::Along along) const {
    return index ? float(viewer_->scaledParamValue(index, along)) : unbound;
}

Vec2 ParamControl::scaledPointValue(int index, Vec2 unbound) const {
    return index ? viewer_->scaledPointValue(index) : unbound;
}

void ParamControl::setParamValue(int index, float value) const {
    if (index) viewer_->setParamValue(index, value);
}

void ParamControl::setScaledParamValue(int index, float value, ParamAccess::Along along) const {
    if (index) viewer_->setScaledParamValue(index, value, along);
}

void ParamControl::setScaledPointValue(int index, Vec2 point) const {
    if (index) viewer_->setScaledPointValue(index, point);
}

void ParamControl::drawParamName(int index) const {
    if (index) viewer_->drawParamName(index);
}

}  // namespace qv
