/*
 * Ties handles to the host's parameters in both directions. pushToParams writes what a handle
 * shows after a drag, pullFromParams sets the handle from the parameters, and drawLabels names the
 * parameters being held. Each pair must convert units and signs in opposite ways, or a value would
 * shift on every round trip. An index of 0 means that a parameter is not bound, and the handle's
 * own value or a default then stands in.
 */
#include "viewer/controls.h"

#include <algorithm>

#include "viewer/viewer.h"

namespace qv {

// ---- Crop

template <class Visit>
void CropControl::forEachHeldEdge(Visit visit) const {
    // Visits two edges when a corner is held, so one drag can write two parameters and show two
    // names.
    const Bounds& rect = handle_.rect();
    if (has(handle_.grab(), BoxGrab::Left)) visit(params_.left, rect.xMin, Along::Across);
    if (has(handle_.grab(), BoxGrab::Bottom)) visit(params_.bottom, rect.yMin, Along::Down);
    if (has(handle_.grab(), BoxGrab::Right)) visit(params_.right, rect.xMax, Along::Across);
    if (has(handle_.grab(), BoxGrab::Top)) visit(params_.top, rect.yMax, Along::Down);
}

CropControl::Side CropControl::side(Along along) const {
    return along == Along::Across ? Side{frameCorner_.x, frameSize_.x} : Side{frameCorner_.y, frameSize_.y};
}

float CropControl::edgeAt(int index, Along along, double unbound) const {
    // Percent of the side in double, as the host's values are read, and only then a coordinate in float.
    const auto [start, span] = side(along);
    // With the picture starting at 100 and 200 wide, 25 % lies at 150. An edge without a parameter
    // takes the given percentage.
    return float(start + (index ? viewer().paramValue(index) : unbound) * span / 100);
}

// An edge that the drag has not moved keeps its value: from its coordinate, 60 could come back as 59.99999.
void CropControl::pushToParams() {
    forEachHeldEdge([&](int index, float coordinate, Along along) {
        // An exact comparison works because the handle got its coordinate from this same
        // calculation.
        if (coordinate == edgeAt(index, along, 0)) return;
        const auto [start, span] = side(along);
        // The inverse of edgeAt: 150 in a picture from 100 to 300 gives 25 %.
        setParamValue(index, std::clamp((coordinate - start) / span * 100, 0.0f, 100.0f));
    });
}

void CropControl::pullFromParams() {
    // A layer of another size than the output's has a picture of its own size, centred where the preview put it.
    // The lines at 0 and 100 % lie on the picture's outermost pixels.
    const PreviewImage* picture = viewer().previewForTab(tab_);
    const Vec2 size = viewer().size();
    // Counts to the last pixel, so an output 1920 wide runs from 0 to 1919.
    const Bounds pixels = picture ? picture->framePixels : Bounds{0, size.x - 1, 0, size.y - 1};
    frameCorner_ = pixels.lower();
    frameSize_ = pixels.upper() - pixels.lower();
    // Must precede setRect, which confines the lines to this frame and takes its extent from it.
    handle_.setCrop(pixels);
    // Unbound edges fall to 0 and 100 %, the picture's border, so they crop nothing.
    handle_.setRect({edgeAt(params_.left, Along::Across, 0), edgeAt(params_.right, Along::Across, 100),
                     edgeAt(params_.bottom, Along::Down, 0), edgeAt(params_.top, Along::Down, 100)});
}

void CropControl::drawLabels() {
    forEachHeldEdge([&](int index, float, Along) { drawParamName(index); });
}

// ---- Circle

void CircleControl::pullFromParams() {
    // The present radius is handed in for a control without a radius parameter.
    handle_.setShape(scaledParamValue(params_.radius, handle_.radius()),
                     Squeeze::fromSigned(fractionValue(params_.aspect)));
}

// ---- Transform

GizmoPart TransformBinding::handles() const {
    using enum GizmoPart;
    // Only bound parameters give their part of the gizmo: position and rotation alone yield Move
    // and Rotate.
    const auto handle = [](int index, GizmoPart part) { return index ? part : None; };
    return handle(position, Move) | handle(x, MoveX) | handle(y, MoveY) | handle(rotation, Rotate) |
           handle(scale, UniformScale) | handle(scaleX, ScaleX) | handle(scaleY, ScaleY) | handle(aspect, Aspect);
}

TransformControl::TransformControl(std::string_view name, const TransformBinding& params, GizmoPart mode)
    : HandleControl(params, name, mode) {
    handle_.rotationHandleOnY = true;
    handle_.setScale(0.6f);
}

// Copies the binding with 0 for each parameter whose part is not among those asked for. Pushing
// and labelling ask for the part being held, pulling for all that the mode offers.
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
    // Limits the writing to the held part, so that turning the gizmo does not also rewrite its
    // position or scale.
    const TransformBinding held = paramsOf(handle_.part());
    const GizmoTransform& transform = handle_.transform();
    setScaledPointValue(held.position, transform.translation);
    setScaledParamValue(held.x, transform.translation.x);
    setScaledParamValue(held.y, transform.translation.y);
    setParamValue(held.rotation, rotationSign() * transform.rotation);
    // The gizmo holds factors and the parameters percent: 1.5 is written as 150.
    setParamValue(held.scale, transform.uniformScale * 100);
    setParamValue(held.scaleX, transform.axisScale.x * 100);
    setParamValue(held.scaleY, transform.axisScale.y * 100);
    setParamValue(held.aspect, transform.aspect * 100);
}

void TransformControl::pullFromParams() {
    const TransformBinding offered = paramsOf(handle_.mode());
    const GizmoTransform& old = handle_.transform();
    // Read first, as its parts are the fallback for x and y below. With only x bound, y keeps the
    // old translation.
    const Vec2 position = scaledPointValue(offered.position, old.translation);
    // The old rotation gets the sign before it is handed in, since the result is multiplied by it
    // again: with -1, an unbound 30 goes in as -30 and comes out as 30.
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
    // Both are written whichever part was dragged, because pulling an end changes the bias too, to
    // hold the centre in place.
    setScaledParamValue(params_.length, handle_.length());
    setParamValue(params_.bias, handle_.bias() * 100);
}

void ArrowControl::pullFromParams() {
    handle_.setShape(scaledParamValue(params_.length, handle_.length()), fractionValue(params_.bias, handle_.bias()));
}

void ArrowControl::drawLabels() {
    // An end names the length although it also alters the bias; any other part names the bias.
    drawParamName(handle_.part() == ArrowHandle::Part::End ? params_.length : params_.bias);
}

// ---- Light

LightDirectionControl::LightDirectionControl(std::string_view name, const LightBinding& params, Style style)
    : HandleControl(params, name, 45.0f, 45.0f) {
    handle_.tilted = style == Style::Beam;
    handle_.setScale(0.5f);
}

void LightDirectionControl::pushToParams() {
    // The same conversion serves pulling, so it has to be its own inverse.
    setParamValue(params_.azimuth, convertAzimuth(handle_.azimuth));
    setParamValue(params_.elevation, handle_.elevation + elevationOffset());
}

void LightDirectionControl::pullFromParams() {
    // Skipped when unbound, as converting the handle's own angle would change it on each pull.
    if (params_.azimuth) handle_.azimuth = convertAzimuth(paramValue(params_.azimuth));
    // Takes off the offset that pushing adds.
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
    // Each present value is passed along for a parameter that is not bound, so a control may have
    // just one of the two.
    handle_.setShape(scaledParamValue(params_.amplitude, handle_.amplitude()),
                     scaledParamValue(params_.period, handle_.period()));
}

void WaveControl::drawLabels() {
    drawParamName(handle_.part() == WaveHandle::Part::Curve ? params_.amplitude : params_.period);
}

// ---- Size

// A box's width is measured in the layer's horizontal pixels.
void SizeControl::pushToParams() {
    // Across has to match the call in pullFromParams, or the width would be scaled differently on
    // its way back.
    setScaledParamValue(params_.width, handle_.sides().x, ParamAccess::Along::Across);
    setScaledParamValue(params_.height, handle_.sides().y);
}

void SizeControl::pullFromParams() {
    handle_.setSides({scaledParamValue(params_.width, handle_.sides().x, ParamAccess::Along::Across),
                      scaledParamValue(params_.height, handle_.sides().y)});
}

void SizeControl::drawLabels() {
    // Two separate tests, since a held corner changes both sides and shows both names.
    if (handle_.holdsWidth()) drawParamName(params_.width);
    if (handle_.holdsHeight()) drawParamName(params_.height);
}

}  // namespace qv
