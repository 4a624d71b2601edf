/*
 * Slides a line aside with the pointer, and builds on it an arrow whose ends and centre edit a
 * length and a bias. Hit tests undo the squeeze on the point, and drawing applies it. A drag works
 * out new ends or a new shape and reports a change only if there is one. New ends go through
 * setEnds, which keeps the normal and the extent in step with them.
 */
#include "viewer/arrow_handle.h"

#include <algorithm>
#include <utility>

namespace qv {

void LineHandle::setEnds(Vec2 from, Vec2 to) {
    from_ = from;
    to_ = to;
    updateNormal();
    updateExtent();
}

// Ends that coincide give a zero normal instead of a division by zero, and a perpendicular drag
// then moves nothing.
Vec2 LineHandle::unitNormal(Vec2 along) {
    const float length = along.length();
    return length > 0 ? Vec2{-along.y / length, along.x / length} : Vec2::zero;
}

void LineHandle::updateExtent() {
    Bounds extent = Bounds::empty;
    for (const Vec2 end : {from_, to_}) extent.include(end * squeeze.factors().x);
    setExtent(extent);
}

// Projects onto the unit normal. With ends (0, 0) and (10, 0) the normal is (0, -1), so (3, 4)
// lies at -4; normal times distance is (0, 4), which brings the line to the point.
float LineHandle::distanceTo(Vec2 point) const {
    const Vec2 offset = squeeze.undo(point) - from_;
    return offset.x * normal_.x + offset.y * normal_.y;
}

Hit LineHandle::hitTest(Vec2 point, Vec2 tolerance) {
    return hitIf(std::abs(distanceTo(point)) < tolerance.x).asLine();
}

bool LineHandle::press(Vec2 point) {
    last_ = point;
    return HandleWidget::press(point);
}

bool LineHandle::drag(Vec2 point) {
    const Vec2 offset = dragsPerpendicular ? normal_ * distanceTo(point) : point - std::exchange(last_, point);
    // The sum is not finite if either part is infinite or NaN.
    if (offset == Vec2::zero || !std::isfinite(offset.x + offset.y)) return false;
    setEnds(from_ + offset, to_ + offset);
    return reportChange(offset);
}

void LineHandle::draw() {
    const BoldLines bold;
    pen(colourArrowBlue).line(squeeze.apply(from_), squeeze.apply(to_));
}

// The base starts with zero ends, because geometry() needs length_ and bias_, which are set after
// it.
ArrowHandle::ArrowHandle(std::string_view name, float length, float bias)
    : LineHandle(name, Vec2::zero, Vec2::zero), length_(length), bias_(bias) {
    updateEndpoints();
}

// Length 100 and bias 0.2 give tail -40, head 60 and centre 10.
ArrowHandle::Geometry ArrowHandle::geometry() const {
    const float tail = -(1 - bias_) * length_ / 2;
    const float head = (1 + bias_) * length_ / 2;
    return {tail, head, (head + tail) / 2};
}

void ArrowHandle::setShape(float length, float bias) {
    if (length == length_ && bias == bias_) return;
    length_ = length;
    bias_ = bias;
    updateEndpoints();
}

Hit ArrowHandle::hitTest(Vec2 point, Vec2 tolerance) {
    const Vec2 at = squeeze.undo(point);
    // How near a knob is, in the frame of the point.
    const auto distanceOf = [&](Vec2 knob) { return (point - squeeze.apply(knob)).length(); };
    // Tested before the centre, so the ends win where a short arrow brings them together.
    if (std::min((at - from()).length(), (at - to()).length()) < tolerance.x)
        return hitPart(part_, Part::End).at(std::min(distanceOf(from()), distanceOf(to())));
    const Vec2 centre{geometry().centre, 0};
    const bool onCentre = std::abs(at.y) < tolerance.y && isNear(at.x, centre.x, tolerance.x);
    return hitPart(part_, onCentre ? Part::Centre : Part::None).at(distanceOf(centre));
}

bool ArrowHandle::drag(Vec2 point) {
    const float centre = geometry().centre;
    const float fromCentre = squeeze.undo(point).x - centre;
    // An end leaves the centre where it is; the centre goes half of the way to the pointer at each step.
    const bool byEnd = part_ == Part::End;
    const float length = byEnd ? 2 * std::abs(fromCentre) : length_;
    // From length 100, bias 0.2 and centre 10, an end dragged to x = 80 gives length 140 and bias
    // 20 / 140, which leaves the centre at 10.
    const float bias = byEnd ? 2 * centre / length : fromCentre / length + bias_;
    // A zero length makes the quotient infinite or NaN, and the old bias then stays.
    const float soundBias = std::isfinite(bias) ? bias : bias_;
    if (!std::isfinite(length) || (byEnd ? length == length_ : soundBias == bias_)) return false;
    setShape(length, soundBias);
    return reportChange();
}

void ArrowHandle::draw() {
    const auto [tail, head, centre, barb] = geometry();
    const Vec2 markerLower{centre - 5, -5}, markerUpper{centre + 5, 5};
    const Pen stroke = pen(colourArrowGreen);
    const BoldLines bold;
    const GlFrame frame;
    frame.scale(squeeze.factors());

    stroke.line(from(), to());
    fillRect(markerLower, markerUpper);
    if (stroke.gaps) stroke.rect(markerLower, markerUpper);
    for (const float side : {barb, -barb}) {
        stroke.line(from(), {tail + barb, side});
        stroke.line(to(), {head - barb, side});
    }
}

}  // namespace qv
