#include "viewer/controls.h"

#include <algorithm>

#include "viewer/viewer.h"

namespace qv {

// ---- Crop

template <class Visit>
void CropControl::forEachHeldEdge(Visit visit) const {
    const Bounds& rect = handle_.rect();
    const auto [x0, y0] = frameCorner_;
    if (has(handle_.grab(), BoxGrab::Left)) visit(params_.left, (rect.xMin - x0) / frameSize_.x);
    if (has(handle_.grab(), BoxGrab::Bottom)) visit(params_.bottom, (rect.yMin - y0) / frameSize_.y);
    if (has(handle_.grab(), BoxGrab::Right)) visit(params_.right, (rect.xMax - x0) / frameSize_.x);
    if (has(handle_.grab(), BoxGrab::Top)) visit(params_.top, (rect.yMax - y0) / frameSize_.y);
}

void CropControl::pushToParams() {
    forEachHeldEdge([&](int index, float share) { setParamValue(index, std::clamp(share * 100, 0.0f, 100.0f)); });
}

void CropControl::pullFromParams() {
    // A layer of another size than the output's has a picture of its own size, centred where the preview put it.
    const PreviewImage* picture = viewer().previewForTab(tab_);
    const Bounds frame = picture ? picture->frameArea : Bounds{0, viewer().size().x, 0, viewer().size().y};
    frameCorner_ = frame.lower();
    frameSize_ = frame.upper() - frame.lower() - Vec2::one;
    const auto [x0, y0] = frameCorner_;
    const auto [width, height] = frameSize_;
    handle_.setCrop({x0, x0 + width, y0, y0 + height});
    // Percent of the side in double, as the host's values are read, and only then a coordinate in float.
    const auto edge = [&](int index, float start, float side, double unbound) {
        return float(start + (index ? viewer().paramValue(index) : unbound) * side / 100);
    };
    handle_.setRect({edge(params_.left, x0, width, 0), edge(params_.right, x0, width, 100),
                     edge(params_.bottom, y0, height, 0), edge(params_.top, y0, height, 100)});
}

void CropControl::drawLabels() {
    forEachHeldEdge([&](int index, float) { drawParamName(index); });
}

// ---- Circle

void CircleControl::pullFromParams() {
    handle_.setShape(scaledParamValue(params_.radius, handle_.radius()),
                     Squeeze::fromSigned(fractionValue(params_.aspect)));
}

// ---- Transform

GizmoPart TransformBinding::handles() const {
    using enum GizmoPart;
    const auto handle = [](int index, GizmoPart part) { return index ? part : None; };
    return handle(position, Move) | handle(x, MoveX) | handle(y, MoveY) | handle(rotation, Rotate) |
           handle(scale, UniformScale) | handle(scaleX, ScaleX) | handle(scaleY, ScaleY) | handle(aspect, Aspect);
}

TransformControl::TransformControl(std::string_view name, const TransformBinding& params, GizmoPart mode)
    : HandleControl(params, name, mode) {
    handle_.rotationHandleOnY = true;
    handle_.setScale(0.6f);
}

TransformBinding TransformControl::paramsOf(GizmoPart parts) const {
    using enum GizmoPart;
    const auto among = [&](int index, GizmoPart part) { return has(parts, part) ? index : 0; };
    return {among(params_.position, Move),
            among(params_.x, MoveX),
            among(params_.y, MoveY),
            among(params_.rotation, Rotate),
            among(params_.scale, UniformScale),
            among(params_.scaleX, ScaleX),
            among(params_.scaleY, ScaleY),
            among(params_.aspect, Aspect),
            params_.turning};
}

void TransformControl::pushToParams() {
    const TransformBinding held = paramsOf(handle_.part());
    const GizmoTransform& transform = handle_.transform();
    setScaledPointValue(held.position, transform.translation);
    setScaledParamValue(held.x, transform.translation.x);
    setScaledParamValue(held.y, transform.translation.y);
    setParamValue(held.rotation, rotationSign() * transform.rotation);
    setParamValue(held.scale, transform.uniformScale * 100);
    setParamValue(held.scaleX, transform.axisScale.x * 100);
    setParamValue(held.scaleY, transform.axisScale.y * 100);
    setParamValue(held.aspect, transform.aspect * 100);
}

void TransformControl::pullFromParams() {
    const TransformBinding offered = paramsOf(handle_.mode());
    const GizmoTransform& old = handle_.transform();
    const Vec2 position = scaledPointValue(offered.position, old.translation);
    handle_.setTransform({
        .translation = {scaledParamValue(offered.x, position.x), scaledParamValue(offered.y, position.y)},
        .axisScale = {fractionValue(offered.scaleX, old.axisScale.x), fractionValue(offered.scaleY, old.axisScale.y)},
        .uniformScale = fractionValue(offered.scale, old.uniformScale),
        .rotation = rotationSign() * paramValue(offered.rotation, rotationSign() * old.rotation),
        .aspect = fractionValue(offered.aspect, old.aspect),
    });
}

void TransformControl::drawLabels() {
    const TransformBinding held = paramsOf(handle_.part());
    for (const int index :
         {held.position, held.x, held.y, held.rotation, held.scale, held.scaleX, held.scaleY, held.aspect})
        drawParamName(index);
}

// ---- Arrow

void ArrowControl::pushToParams() {
    setScaledParamValue(params_.length, handle_.length());
    setParamValue(params_.bias, handle_.bias() * 100);
}

void ArrowControl::pullFromParams() {
    handle_.setShape(scaledParamValue(params_.length, handle_.length()), fractionValue(params_.bias, handle_.bias()));
}

void ArrowControl::drawLabels() {
    drawParamName(handle_.part() == ArrowHandle::Part::End ? params_.length : params_.bias);
}

// ---- Light

LightDirectionControl::LightDirectionControl(std::string_view name, const LightBinding& params, Style style)
    : HandleControl(params, name, 45.0f, 45.0f) {
    handle_.tilted = style == Style::Beam;
    handle_.setScale(0.5f);
}

void LightDirectionControl::pushToParams() {
    setParamValue(params_.azimuth, convertAzimuth(handle_.azimuth));
    setParamValue(params_.elevation, handle_.elevation + elevationOffset());
}

void LightDirectionControl::pullFromParams() {
    if (params_.azimuth) handle_.azimuth = convertAzimuth(paramValue(params_.azimuth));
    if (params_.elevation) handle_.elevation = paramValue(params_.elevation) - elevationOffset();
}

void LightDirectionControl::drawLabels() {
    drawParamName(handle_.part() == LightDirectionHandle::Part::Ring ? params_.azimuth : params_.elevation);
}

// ---- Wave

void WaveControl::pushToParams() {
    setScaledParamValue(params_.amplitude, handle_.amplitude());
    setScaledParamValue(params_.period, handle_.period());
}

void WaveControl::pullFromParams() {
    handle_.setShape(scaledParamValue(params_.amplitude, handle_.amplitude()),
                     scaledParamValue(params_.period, handle_.period()));
}

void WaveControl::drawLabels() {
    drawParamName(handle_.part() == WaveHandle::Part::Curve ? params_.amplitude : params_.period);
}

// ---- Size

void SizeControl::pushToParams() {
    setScaledParamValue(params_.width, handle_.sides().x);
    setScaledParamValue(params_.height, handle_.sides().y);
}

void SizeControl::pullFromParams() {
    handle_.setSides(
        {scaledParamValue(params_.width, handle_.sides().x), scaledParamValue(params_.height, handle_.sides().y)});
}

void SizeControl::drawLabels() {
    if (handle_.holdsWidth()) drawParamName(params_.width);
    if (handle_.holdsHeight()) drawParamName(params_.height);
}

}  // namespace qv
