/*
 * Turns a pointer position into the set of edges or bars that it holds, and pointer movement into
 * a new rectangle. The hit test stores the grab, which drag and draw then read, so it has to run
 * before a drag. The free box and the crop lines share this path and differ in their extent and in
 * how far their edges run. The centred box keeps only its side lengths and takes them from the
 * pointer's distance to the origin.
 */
#include "viewer/box_handles.h"

#include <algorithm>

#include "imaging/scalar.h"

namespace qv {
namespace {

using enum BoxGrab;

// Shared by hit test and drawing; the bars keep this reach whatever the size of the box.
constexpr float barReach = 20;

BoxGrab grabIf(bool held, BoxGrab part) { return held ? part : None; }

bool isAlong(float value, float from, float to, float tolerance) {
    return value > from - tolerance && value <= to + tolerance;
}

/// The three things that a drag can move along one axis.
struct AxisGrabs {
    BoxGrab lower, upper, both;
};

// A dragged edge stops at the opposite one: 10 to 30 with its lower edge moved by 50 becomes 30 to
// 30. Moving both keeps the length, so the step is cut instead: within 0 to 100, a step of 90
// shrinks to 70 and gives 80 to 100.
Range dragged(Range edges, float by, BoxGrab grab, AxisGrabs axis, Range limits) {
    if (has(grab, axis.lower)) return {std::min(edges.min + by, edges.max), edges.max};
    if (has(grab, axis.upper)) return {edges.min, std::max(edges.max + by, edges.min)};
    if (!has(grab, axis.both)) return edges;
    const float allowed = by > 0 ? std::min(by, limits.max - edges.max) : std::max(by, limits.min - edges.min);
    return {edges.min + allowed, edges.max + allowed};
}

// A range wholly outside collapses onto the nearer limit: 120 to 150 within 0 to 100 becomes 100
// to 100. Unlike std::clamp, min over max is also defined for limits in the wrong order, as an
// empty frame gives.
Range confined(Range edges, Range limits) {
    sortPair(edges.min, edges.max);
    const auto limited = [&](float edge) { return std::min(std::max(edge, limits.min), limits.max); };
    return {limited(edges.min), limited(edges.max)};
}

Range alongX(const Bounds& box) { return {box.xMin, box.xMax}; }
Range alongY(const Bounds& box) { return {box.yMin, box.yMax}; }
Bounds boxOf(Range x, Range y) { return {x.min, x.max, y.min, y.max}; }

}  // namespace

// Leaves the extent alone, since each setRect chooses its own.
void BoxHandle::assignRect(const Bounds& rect) {
    rect_ = boxOf(confined(alongX(rect), alongX(limits_)), confined(alongY(rect), alongY(limits_)));
}

void BoxHandle::setRect(const Bounds& rect) {
    assignRect(rect);
    setExtent(rect_);
}

// A corner yields one flag from each axis. Where opposite edges are both near, Left and Top win,
// so a grab never holds both edges of an axis.
BoxGrab BoxHandle::edgesAt(Vec2 point, Vec2 tolerance, const Bounds& span, RightEnd end) const {
    BoxGrab edges = None;
    if (isAlong(point.y, span.yMin, span.yMax, tolerance.y))
        edges |=
            isNear(rect_.xMin, point.x, tolerance.x) ? Left : grabIf(isNear(rect_.xMax, point.x, tolerance.x), Right);
    const bool acrossX = end == RightEnd::Reached
                             ? isAlong(point.x, span.xMin, span.xMax, tolerance.x)
                             : point.x > span.xMin - tolerance.x && point.x < span.xMax + tolerance.x;
    if (acrossX)
        edges |=
            isNear(rect_.yMax, point.y, tolerance.y) ? Top : grabIf(isNear(rect_.yMin, point.y, tolerance.y), Bottom);
    return edges;
}

Hit BoxHandle::hitTest(Vec2 point, Vec2 tolerance) {
    // Edges go first, so in a small box they win over the bars that they cross.
    if (const BoxGrab edges = edgesAt(point, tolerance, rect_); edges != None) return setGrab(edges);
    const Vec2 offset = point - centre();
    const float reach = barReach + tolerance.x;
    // Near the centre both bars are held, and the box moves freely; further out only one is, and
    // it moves along that axis.
    return setGrab(grabIf(std::abs(offset.y) < tolerance.y && offset.x >= -reach && offset.x < reach, BarX) |
                   grabIf(std::abs(offset.x) < tolerance.x && std::abs(offset.y) < reach, BarY));
}

bool BoxHandle::press(Vec2 point) {
    last_ = point;
    return HandleWidget::press(point);
}

bool BoxHandle::drag(Vec2 point) {
    // last_ follows the pointer even when limits cut the step short, so the next step counts from
    // where the pointer is now.
    const Vec2 by = point - std::exchange(last_, point);
    const Bounds moved = boxOf(dragged(alongX(rect_), by.x, grab_, {Left, Right, BarX}, alongX(limits_)),
                               dragged(alongY(rect_), by.y, grab_, {Bottom, Top, BarY}, alongY(limits_)));
    if (moved == rect_) return false;
    // Virtual, so that a crop box dragged through here still sets its own extent.
    setRect(moved);
    return reportChange();
}

void BoxHandle::drawEdges(const Bounds& span, const EdgeColours& colours) const {
    const BoldLines bold;
    pen(colours.left, has(grab_, Left)).line({rect_.xMin, span.yMin}, {rect_.xMin, span.yMax});
    pen(colours.right, has(grab_, Right)).line({rect_.xMax, span.yMin}, {rect_.xMax, span.yMax});
    pen(colours.bottom, has(grab_, Bottom)).line({span.xMin, rect_.yMin}, {span.xMax, rect_.yMin});
    pen(colours.top, has(grab_, Top)).line({span.xMin, rect_.yMax}, {span.xMax, rect_.yMax});
}

void BoxHandle::draw() {
    {
        // Ends with the block, as the edges below are drawn in the group's coordinates and not
        // from the box's centre.
        const GlFrame frame(centre());
        pen(colourRed, has(grab_, BarX)).line({-barReach, 0}, {barReach, 0});
        pen(colourRed, has(grab_, BarY)).line({0, -barReach}, {0, barReach});
        drawDiamond(Vec2::zero, 3, colourRed, grab_ == (BarX | BarY) ? colourWhite : colourBevelDark);
    }
    drawEdges(rect_, {colourRed, colourRed, colourRed, colourRed});
}

void CropBox::setRect(const Bounds& rect) {
    assignRect(rect);
    // The lines run across the whole frame, beyond the rectangle that they enclose.
    setExtent(limits());
}

void SizeBox::setSides(Vec2 sides) {
    if (sides == sides_) return;
    sides_ = sides;
    updateExtent();
}

Hit SizeBox::hitTest(Vec2 point, Vec2 tolerance) {
    const auto [x, y] = squeeze.undo(point);
    const Vec2 half{std::abs(sides_.x / 2), std::abs(sides_.y / 2)};
    BoxGrab edges = None;
    // A box narrower than the tolerance may report both sides at once, which does no harm: either
    // one means the width.
    if (std::abs(y) < half.y + tolerance.y)
        edges |= grabIf(isNear(x, -half.x, tolerance.x), Left) | grabIf(isNear(x, half.x, tolerance.x), Right);
    if (std::abs(x) < half.x + tolerance.x)
        edges |= grabIf(isNear(y, -half.y, tolerance.y), Bottom) | grabIf(isNear(y, half.y, tolerance.y), Top);
    return hitPart(grab_, edges).asLine();
}

bool SizeBox::drag(Vec2 point) {
    const auto [x, y] = squeeze.undo(point);
    // The box is mirrored about the origin, so a pointer at x = -30 gives a width of 60. A side
    // that is not held keeps its length.
    const Vec2 sides{holdsWidth() ? 2 * std::abs(x) : sides_.x, holdsHeight() ? 2 * std::abs(y) : sides_.y};
    if (sides == sides_ || !std::isfinite(sides.x + sides.y)) return false;
    setSides(sides);
    return reportChange();
}

void SizeBox::draw() {
    const BoldLines bold;
    const GlFrame frame;
    frame.scale(squeeze.factors());
    pen(colourRed).rect(sides_ * -0.5f, sides_ * 0.5f);
}

}  // namespace qv
