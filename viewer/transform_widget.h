// A transform of the plane and the gizmo that edits it: move bars, a rotation ring, a scale box and an aspect handle.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/matrix.h"
#include "platform/flags.h"
#include "viewer/handle_widget.h"

namespace qv {

enum class GizmoPart : std::uint32_t {
    None = 0,
    MoveX = 1,
    MoveY = 2,
    UniformScale = 4,
    ScaleX = 8,
    ScaleY = 16,
    Rotate = 32,
    Aspect = 64,

    Move = MoveX | MoveY,  ///< as the part that is held: the centre diamond
    Scales = UniformScale | ScaleX | ScaleY,
};
template <>
inline constexpr bool isFlagSet<GizmoPart> = true;

/// Scales, then turns, then moves.
struct GizmoTransform {
    Vec2 translation = Vec2::zero;
    Vec2 axisScale = Vec2::one;
    float uniformScale = 1;
    float rotation = 0;  ///< degrees, anticlockwise
    float aspect = 0;    ///< from -1 to 1: below 0 it squeezes x, above 0 y

    bool operator==(const GizmoTransform&) const = default;

    Vec2 aspectFactors() const;
    /// All three kinds of scale together.
    Vec2 scaleFactors() const;
};

/// Its events carry the bits of the part that is held.
class TransformWidget : public HandleWidget {
public:
    /// `mode` names the handles that the gizmo has.
    TransformWidget(std::string_view name, GizmoPart mode);

    bool drawsName = false;
    bool rotationHandleOnY = false;

    GizmoPart mode() const { return mode_; }
    GizmoPart part() const { return part_; }

    const GizmoTransform& transform() const { return transform_; }
    void setTransform(const GizmoTransform& transform);
    /// Only a gizmo that can be moved both ways obeys.
    void moveTo(Vec2 translation);

    /// In the frame that is moved and turned, but not scaled.
    Vec2 aspectHandlePosition() const;

    virtual Bounds bounds() const;
    void updateExtent() { setExtent(bounds()); }

    void setScale(float scale) override;
    Vec2 toLocal(Vec2 point) const override { return inverse_.transform(point); }
    /// The part drawn under the point, and where none is, its knobs and then its lines.
    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    /// The part drawn over the others under the point, as a knob or a line. The centre diamond's reach takes in its
    /// bars.
    Hit hitDrawn(Vec2 point, Vec2 tolerance);
    /// The diamonds and the aspect handle's dot, each with its distance from the point.
    Hit hitKnob(Vec2 point, Vec2 tolerance);
    /// The bars, the sides of the scale box and the ring.
    Hit hitLine(Vec2 point, Vec2 tolerance) { return hitPart(part_, lineAt(point, tolerance)).asLine(); }
    bool press(Vec2 point) override;
    bool drag(Vec2 point) override;
    bool release() override;
    bool deactivate() override;
    void draw() override;

protected:
    Vec2 toParent(Vec2 point) const { return matrix_.transform(point); }
    /// A scale of 0 folds its frame onto a line or a point, from which no point of the parent's can be taken back.
    bool foldsFlat() const { return matrix_.isSingular(); }
    /// The translation, as far as the mode names it.
    Vec2 drawnTranslation() const;

private:
    bool offers(GizmoPart parts) const { return has(mode_, parts); }
    bool holds(GizmoPart parts) const { return has(part_, parts); }
    bool offersFreeMove() const { return offers(GizmoPart::MoveX) && offers(GizmoPart::MoveY); }

    float armLength() const { return 75 * scale(); }
    float ringRadius() const { return 64 * scale(); }
    Vec2 boxCorner() const { return transform_.scaleFactors() * armLength(); }
    Vec2 unturned(Vec2 point) const;

    void updateMatrix();
    UiEvent::Value heldValue() const override { return int(bits(part_)); }
    Vec2 rotationHandlePosition() const { return (rotationHandleOnY ? Vec2::unitY : Vec2::unitX) * ringRadius(); }
    struct Knob {
        GizmoPart part = GizmoPart::None;
        Vec2 centre = Vec2::zero;  ///< in the frame that is moved and turned
    };
    Knob knobAt(Vec2 point, Vec2 tolerance) const;

    /// One of the shapes that the gizmo is drawn with, in the frame it is drawn in.
    struct Shape {
        enum class Form { Line, Ring, Diamond, Dot };
        Form form = Form::Line;
        GizmoPart part = GizmoPart::None;  ///< what a press on it takes; none for a mark that is no handle
        bool turns = false;                ///< drawn in the frame that turns with the gizmo
        Vec2 from = Vec2::zero;            ///< a line's first end; the centre of the others
        Vec2 to = Vec2::zero;
        float size = 0;  ///< a ring's or a dot's radius, half a diamond's side
        /// A part of an axis that a side of the scale box stands on, drawn with the side. Of the same colour as the
        /// other side, which may lie on it when its scale is 0, it gives way to it.
        bool isFoot = false;
        Pen pen{colourWhite};
        UiColour outline = colourBevelDark;

        bool isKnob() const { return form == Form::Diamond || form == Form::Dot; }
    };
    /// As many as a gizmo with every handle has, held in place.
    class Shapes {
    public:
        void add(const Shape& shape) { shapes_.at(count_++) = shape; }
        const Shape* begin() const { return shapes_.data(); }
        const Shape* end() const { return shapes_.data() + count_; }

    private:
        std::array<Shape, 15> shapes_{};
        std::size_t count_ = 0;
    };
    /// From the bottom up, as they are drawn: what is drawn and what is hit are the same shapes.
    Shapes shapes() const;
    void addTurningShapes(Shapes& shapes) const;
    /// Whether it covers the point, which is in the frame that is moved but not turned.
    bool covers(const Shape& shape, Vec2 point) const;
    Bounds boundsOf(const Shape& shape) const;
    void drawShape(const Shape& shape) const;
    float turnedDegrees(const Shape& shape) const { return shape.turns ? transform_.rotation : 0; }
    GizmoPart lineAt(Vec2 point, Vec2 tolerance) const;
    void dragScale(GizmoTransform& transform, Vec2 point) const;

    /// A part that the last hit test found, but that another widget then took, does not look held.
    bool looksHeld(bool found) const { return found && (isPressed() || isHighlighted()); }
    UiColour outlineOf(GizmoPart part) const { return looksHeld(holds(part)) ? colourWhite : colourBevelDark; }

    GizmoPart mode_;
    GizmoPart part_ = GizmoPart::None;
    GizmoTransform transform_;
    Matrix3 matrix_, inverse_;
    Vec2 lastPoint_ = Vec2::zero;
    TurnTracker turn_;
};

}  // namespace qv
