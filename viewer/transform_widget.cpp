#include "viewer/transform_widget.h"

#include <algorithm>
#include <tuple>

#include "imaging/scalar.h"
#include "viewer/drawn_shapes.h"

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
    // And all that is drawn, so that no pixel of it is out of reach: a diamond stands out of its square.
    for (const Shape& shape : shapes()) {
        const Bounds drawn = boundsOf(shape);
        if (drawn.xMin <= drawn.xMax) all.include(drawn.lower()), all.include(drawn.upper());
    }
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

Hit TransformWidget::hitDrawn(Vec2 point, Vec2 tolerance) {
    const Vec2 offset = point - drawnTranslation();
    const Shapes drawn = shapes();  // which `topmost` points into
    const Shape* topmost = nullptr;
    for (const Shape& shape : drawn) {
        const bool givesWay = shape.isFoot && topmost && has(ScaleX | ScaleY, topmost->part) && !topmost->isFoot;
        if (shape.part != None && !givesWay && covers(shape, offset)) topmost = &shape;
    }
    if (!topmost) return hitPart(part_, None);
    // As in the order of the reaches, the centre diamond takes its bars near it, where the pointer cannot tell the two
    // apart.
    const bool nearCentre =
        offersFreeMove() && isWithin(point - transform_.translation, tolerance + Vec2::one * knobReach);
    if (nearCentre && has(Move, topmost->part))
        return hitPart(part_, Move).at((point - transform_.translation).length());
    const Hit hit = hitPart(part_, topmost->part);
    if (!topmost->isKnob()) return hit.asLine();
    const Vec2 local = topmost->turns ? unturned(point) : point - drawnTranslation();
    return hit.at((local - topmost->from).length());
}

Hit TransformWidget::hitTest(Vec2 point, Vec2 tolerance) {
    if (const Hit drawn = hitDrawn(point, tolerance)) return drawn;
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

// ---- What is drawn

TransformWidget::Shapes TransformWidget::shapes() const {
    using Form = Shape::Form;
    Shapes shapes;
    if (offers(Rotate))
        shapes.add(
            {.form = Form::Ring, .part = Rotate, .size = ringRadius(), .pen = pen(colourRotateGreen, holds(Rotate))});
    addTurningShapes(shapes);

    const float arm = armLength();
    if (offers(MoveX))
        shapes.add({.part = MoveX, .from = {-arm, 0}, .to = {arm, 0}, .pen = pen(colourMoveRed, holds(MoveX))});
    if (offers(MoveY))
        shapes.add({.part = MoveY, .from = {0, -arm}, .to = {0, arm}, .pen = pen(colourMoveRed, holds(MoveY))});
    // Drawn for either bar, and a handle only where there are both.
    if (offers(Move))
        shapes.add({.form = Form::Diamond,
                    .part = offersFreeMove() ? Move : None,
                    .size = knobReach,
                    .pen = {colourMoveRed},
                    .outline = looksHeld(part_ == Move) ? colourWhite : colourBevelDark});
    return shapes;
}

void TransformWidget::addTurningShapes(Shapes& shapes) const {
    using Form = Shape::Form;
    const bool turns = offers(Rotate);
    if (holds(Aspect) && (isPressed() || isHighlighted())) {
        for (const Vec2 axis : {Vec2::unitY, Vec2::unitX})
            shapes.add({.turns = turns, .to = axis * (37 * scale()), .pen = {colourScaleBlue, colourWhite}});
    }
    if (offers(Scales)) {
        // Each side is drawn with the part of the axis that it stands on.
        const Vec2 corner = boxCorner();
        for (const GizmoPart side : {ScaleX, ScaleY}) {
            const Vec2 foot = side == ScaleX ? Vec2{corner.x, 0} : Vec2{0, corner.y};
            const Pen stroke = pen(colourScaleBlue, holds(UniformScale | side));
            shapes.add({.part = side, .turns = turns, .from = foot, .to = corner, .pen = stroke});
            shapes.add({.part = side, .turns = turns, .to = foot, .isFoot = true, .pen = stroke});
        }
    }
    if (offers(Aspect)) {
        const Vec2 handle = aspectHandlePosition();
        shapes.add({.part = Aspect, .turns = turns, .to = handle, .pen = pen(colourScaleBlue, holds(Aspect))});
        shapes.add({.form = Form::Dot,
                    .part = Aspect,
                    .turns = turns,
                    .from = handle,
                    .size = dotRadius,
                    .pen = {colourScaleBlue},
                    .outline = outlineOf(Aspect)});
    }
    const auto addKnob = [&](GizmoPart part, Vec2 centre, UiColour colour) {
        shapes.add({.form = Form::Diamond,
                    .part = part,
                    .turns = turns,
                    .from = centre,
                    .size = knobReach,
                    .pen = {colour},
                    .outline = outlineOf(part)});
    };
    if (offers(UniformScale)) addKnob(UniformScale, boxCorner(), colourScaleBlue);
    if (offers(Rotate)) addKnob(Rotate, rotationHandlePosition(), colourRotateGreen);
    // It marks the centre that the gizmo turns and scales about, and is no handle.
    if (!offers(Move))
        shapes.add({.form = Form::Dot,
                    .turns = turns,
                    .size = dotRadius,
                    .pen = {offers(Scales | Aspect) ? colourScaleBlue : colourRotateGreen},
                    .outline = outlineOf(Aspect)});
}

bool TransformWidget::covers(const Shape& shape, Vec2 point) const {
    const float angle = toRadians(turnedDegrees(shape));
    const Vec2 from = turned(shape.from, angle);
    switch (shape.form) {
        case Shape::Form::Line: return lineCovers(from, turned(shape.to, angle), point);
        case Shape::Form::Ring: return ringCovers(from, shape.size, point);
        case Shape::Form::Diamond: return squareCovers(from, shape.size, turnedDegrees(shape) + 45, point);
        case Shape::Form::Dot: return dotCovers(from, shape.size, point);
    }
    return false;
}

Bounds TransformWidget::boundsOf(const Shape& shape) const {
    const float angle = toRadians(turnedDegrees(shape));
    const Vec2 origin = drawnTranslation();
    const Vec2 from = origin + turned(shape.from, angle);
    Bounds all = Bounds::empty;
    const auto includeAround = [&](Vec2 point, float reach) {
        all.include(point - Vec2::one * reach);
        all.include(point + Vec2::one * reach);
    };
    switch (shape.form) {
        case Shape::Form::Line:
            includeAround(from, boldHalfWidth);
            includeAround(origin + turned(shape.to, angle), boldHalfWidth);
            break;
        case Shape::Form::Ring: includeAround(from, shape.size + boldHalfWidth); break;
        case Shape::Form::Diamond: includeAround(from, squareReach(shape.size)); break;
        case Shape::Form::Dot: includeAround(from, dotReach(shape.size)); break;
    }
    return all;
}

// ---- Drawing

void TransformWidget::draw() {
    const BoldLines bold;
    const GlFrame frame(drawnTranslation());
    for (const Shape& shape : shapes()) drawShape(shape);
    if (!drawsName) return;
    setColour(colourBlack);
    drawGlText(name(), {5, 5});
    setColour(colourWhite);
    drawGlText(name(), {7, 7});
}

void TransformWidget::drawShape(const Shape& shape) const {
    const GlFrame frame;
    if (shape.turns) frame.rotate(transform_.rotation);
    switch (shape.form) {
        case Shape::Form::Line: return shape.pen.line(shape.from, shape.to);
        case Shape::Form::Ring: return shape.pen.circle(shape.from, shape.size);
        case Shape::Form::Diamond: return drawDiamond(shape.from, shape.size, shape.pen.colour, shape.outline);
        case Shape::Form::Dot: return drawDot(shape.from, shape.size, shape.pen.colour, shape.outline);
    }
}

}  // namespace qv
