#include "viewer/transform_widget.h"

#include <algorithm>
#include <tuple>

#include "imaging/scalar.h"

namespace qv {
namespace {

using enum GizmoPart;

/// Half the side of a diamond, and the radius of a dot. Neither grows with any scale.
constexpr float knobReach = 5;
constexpr float dotRadius = 4;

bool isWithin(Vec2 offset, Vec2 reach) { return std::abs(offset.x) < reach.x && std::abs(offset.y) < reach.y; }

/// Strictly between 0 and `end`, on whichever side of 0 that lies; nowhere when it is 0.
bool isAlong(float value, float end) { return std::min(0.0f, end) < value && value < std::max(0.0f, end); }

Vec2 divided(Vec2 a, Vec2 b) { return {a.x / b.x, a.y / b.y}; }

/// A drag that divides by a scale of 0 leaves the value as it was.
void assignFinite(float& value, float wanted) {
    if (std::isfinite(wanted)) value = wanted;
}

/// The uniform scale follows the pointer along the axis on which it lies farther out in the box's own units. An axis
/// scaled to 0 keeps the corner on the other axis whatever the uniform scale is, so only the other one can say it.
float fartherOut(Vec2 even, Vec2 axisScale) {
    if (axisScale.x == 0) return even.y;
    if (axisScale.y == 0) return even.x;
    return std::abs(even.x) > std::abs(even.y) ? even.x : even.y;
}

float aspectTowards(Vec2 point, float aspect) {
    if (point.x < 0 || point.y < 0) return aspect == 0 ? 0 : std::copysign(1.0f, aspect);
    return point.x < point.y ? point.x / point.y - 1 : 1 - point.y / point.x;
}

}  // namespace

Vec2 GizmoTransform::aspectFactors() const {
    return {1 - std::clamp(-aspect, 0.0f, 1.0f), 1 - std::clamp(aspect, 0.0f, 1.0f)};
}

Vec2 GizmoTransform::scaleFactors() const {
    const Vec2 squeeze = aspectFactors();
    return {uniformScale * axisScale.x * squeeze.x, uniformScale * axisScale.y * squeeze.y};
}

TransformWidget::TransformWidget(std::string_view name, GizmoPart mode) : HandleWidget(name), mode_(mode) {
    movable = resizable = false;
    setExtent(TransformWidget::bounds());
}

// ---- Geometry

void TransformWidget::setTransform(const GizmoTransform& transform) {
    if (transform == transform_) return;
    transform_ = transform;
    updateMatrix();
    updateExtent();
}

void TransformWidget::moveTo(Vec2 translation) {
    GizmoTransform moved = transform_;
    moved.translation = translation;
    if (offersFreeMove()) setTransform(moved);
}

void TransformWidget::setScale(float scale) {
    Widget::setScale(scale);
    updateExtent();
}

void TransformWidget::updateMatrix() {
    const Vec2 factors = transform_.scaleFactors();
    matrix_ = Matrix3::identity;
    matrix_.scale(factors.x, factors.y)
        .rotate(toRadians(transform_.rotation))
        .translate(transform_.translation.x, transform_.translation.y);
    inverse_ = matrix_.inverted();
}

Vec2 TransformWidget::unturned(Vec2 point) const {
    return turned(point - transform_.translation, -toRadians(transform_.rotation));
}

Vec2 TransformWidget::drawnTranslation() const {
    return {offers(MoveX) ? transform_.translation.x : 0, offers(MoveY) ? transform_.translation.y : 0};
}

Vec2 TransformWidget::aspectHandlePosition() const {
    if (!offers(Scales)) return transform_.aspectFactors() * armLength();
    const Vec2 corner = boxCorner();
    const float length = corner.length();
    return length > 0 ? corner + corner * (20 * scale() / length) : corner;
}

Bounds TransformWidget::bounds() const {
    const Vec2 origin = transform_.translation;
    const float angle = toRadians(transform_.rotation);
    Bounds all = Bounds::empty;
    const auto includeAround = [&](Vec2 point, Vec2 reach) {
        all.include(origin + turned(point, angle) + reach);
        all.include(origin + turned(point, angle) - reach);
    };
    const Vec2 knob = Vec2::one * knobReach;

    if (mode_ == None) all.include(origin * scale());
    if (offers(MoveX)) includeAround(Vec2::zero, {armLength(), knobReach});
    if (offers(MoveY)) includeAround(Vec2::zero, {knobReach, armLength()});
    if (offers(Rotate)) includeAround(Vec2::zero, Vec2::one * ringRadius());
    if (offers(Scales)) {
        const Vec2 corner = boxCorner();
        for (const Vec2 point : {Vec2{corner.x, 0}, Vec2{0, corner.y}, corner}) includeAround(point, knob);
    }
    if (offers(Aspect)) includeAround(aspectHandlePosition(), knob);
    return all;
}

// ---- The pointer

TransformWidget::Knob TransformWidget::knobAt(Vec2 point, Vec2 tolerance) const {
    const Vec2 local = unturned(point);
    const Vec2 reach = tolerance + Vec2::one * knobReach;

    // As between widgets, the knob nearest the pointer takes it, and of two as near the one drawn over the other.
    // Each is tested where it is drawn, at its own size, so that one at a scale of 0 is found as any other.
    Knob nearest;
    float distance = 0;
    const auto consider = [&](GizmoPart part, Vec2 centre, Vec2 offset) {
        if (!offers(part) || !isWithin(offset, reach)) return;
        const float from = (local - centre).length();
        if (nearest.part == None || from < distance) std::tie(nearest, distance) = std::pair(Knob{part, centre}, from);
    };
    // Topmost first. The centre diamond is upright in the parent's frame, the others turn with the gizmo.
    if (offersFreeMove()) consider(Move, Vec2::zero, point - transform_.translation);
    consider(Rotate, rotationHandlePosition(), local - rotationHandlePosition());
    consider(UniformScale, boxCorner(), local - boxCorner());
    consider(Aspect, aspectHandlePosition(), local - aspectHandlePosition());
    return nearest;
}

Hit TransformWidget::hitKnob(Vec2 point, Vec2 tolerance) {
    const Knob knob = knobAt(point, tolerance);
    return hitPart(part_, knob.part).at((unturned(point) - knob.centre).length());
}

GizmoPart TransformWidget::lineAt(Vec2 point, Vec2 tolerance) const {
    const Vec2 offset = point - transform_.translation;
    const Vec2 knob = tolerance + Vec2::one * knobReach;
    const float arm = armLength();

    // Where each side is drawn, with no division by a scale: a side whose axis is scaled to 0 lies on the other
    // axis, and one of no length is nowhere.
    const Vec2 local = unturned(point);
    const Vec2 corner = boxCorner();
    if (offers(ScaleX) && isNear(local.x, corner.x, knob.x) && isAlong(local.y, corner.y)) return ScaleX;
    if (offers(ScaleY) && isNear(local.y, corner.y, knob.y) && isAlong(local.x, corner.x)) return ScaleY;

    if (offers(Rotate) && isNear(offset.length(), ringRadius(), tolerance.x)) return Rotate;
    if (offers(MoveY) && isWithin(offset, {tolerance.x, arm + tolerance.y})) return MoveY;
    if (offers(MoveX) && isWithin(offset, {arm + tolerance.x, tolerance.y})) return MoveX;
    return None;
}

Hit TransformWidget::hitTest(Vec2 point, Vec2 tolerance) {
    if (const Hit knob = hitKnob(point, tolerance)) return knob;
    return hitLine(point, tolerance);
}

bool TransformWidget::press(Vec2 point) {
    if (part_ == None) return false;
    lastPoint_ = point;
    turn_.start(point - transform_.translation);
    return HandleWidget::press(point);
}

bool TransformWidget::drag(Vec2 point) {
    GizmoTransform dragged = transform_;
    const Vec2 by = point - std::exchange(lastPoint_, point);
    if (holds(MoveX)) dragged.translation.x += by.x;
    if (holds(MoveY)) dragged.translation.y += by.y;
    if (holds(Rotate)) dragged.rotation += turn_.step(point - transform_.translation);
    dragScale(dragged, unturned(point));
    setTransform(dragged);
    return reportChange(heldValue());
}

void TransformWidget::dragScale(GizmoTransform& transform, Vec2 point) const {
    const Vec2 even = divided(point, transform.axisScale);
    if (holds(UniformScale)) assignFinite(transform.uniformScale, fartherOut(even, transform.axisScale) / armLength());
    if (holds(ScaleX)) assignFinite(transform.axisScale.x, point.x / transform.uniformScale / armLength());
    if (holds(ScaleY)) assignFinite(transform.axisScale.y, point.y / transform.uniformScale / armLength());
    if (holds(Aspect)) assignFinite(transform.aspect, aspectTowards(even, transform.aspect));
}

bool TransformWidget::release() {
    const bool changed = HandleWidget::release();
    part_ = None;
    return changed;
}

bool TransformWidget::deactivate() {
    part_ = None;
    return Widget::deactivate();
}

// ---- Drawing

void TransformWidget::draw() {
    const BoldLines bold;
    const GlFrame frame(drawnTranslation());
    if (offers(Rotate)) pen(colourRotateGreen, holds(Rotate)).circle(Vec2::zero, ringRadius());
    drawTurningParts();
    drawMoveBars();
    if (!drawsName) return;
    setColour(colourBlack);
    drawGlText(name(), {5, 5});
    setColour(colourWhite);
    drawGlText(name(), {7, 7});
}

void TransformWidget::drawTurningParts() const {
    const GlFrame frame;
    if (offers(Rotate)) frame.rotate(transform_.rotation);

    if (holds(Aspect) && (isPressed() || isHighlighted())) {
        for (const Vec2 axis : {Vec2::unitY, Vec2::unitX})
            drawDashedLine(Vec2::zero, axis * (37 * scale()), colourScaleBlue, colourWhite);
    }
    if (offers(Scales)) drawScaleBox();
    if (offers(Aspect)) drawAspectHandle();
    if (offers(UniformScale)) drawDiamond(boxCorner(), knobReach, colourScaleBlue, outlineOf(UniformScale));
    if (offers(Rotate)) drawDiamond(rotationHandlePosition(), knobReach, colourRotateGreen, outlineOf(Rotate));
    if (!offers(Move))
        drawDot(Vec2::zero, dotRadius, offers(Scales | Aspect) ? colourScaleBlue : colourRotateGreen,
                outlineOf(Aspect));
}

void TransformWidget::drawScaleBox() const {
    const Vec2 corner = boxCorner();
    for (const GizmoPart side : {ScaleX, ScaleY}) {
        const Vec2 foot = side == ScaleX ? Vec2{corner.x, 0} : Vec2{0, corner.y};
        const Pen stroke = pen(colourScaleBlue, holds(UniformScale | side));
        stroke.line(foot, corner);
        stroke.line(Vec2::zero, foot);
    }
}

void TransformWidget::drawAspectHandle() const {
    pen(colourScaleBlue, holds(Aspect)).line(Vec2::zero, aspectHandlePosition());
    drawDot(aspectHandlePosition(), dotRadius, colourScaleBlue, outlineOf(Aspect));
}

void TransformWidget::drawMoveBars() const {
    const float arm = armLength();
    if (offers(MoveX)) pen(colourMoveRed, holds(MoveX)).line({-arm, 0}, {arm, 0});
    if (offers(MoveY)) pen(colourMoveRed, holds(MoveY)).line({0, -arm}, {0, arm});
    if (offers(Move))
        drawDiamond(Vec2::zero, knobReach, colourMoveRed, looksHeld(part_ == Move) ? colourWhite : colourBevelDark);
}

}  // namespace qv
