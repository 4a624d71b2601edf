/*
 * Shows a light's azimuth and elevation as a ring and a bar, and lets either be dragged. `hitTest`
 * notes the part under the pointer, `press` records where the drag starts, `drag` turns each
 * movement into degrees for that part, and `release` lets go of it. The flat and the tilted view
 * place the parts differently, so the hit tests and the drawing must keep to the same geometry.
 */
#include "viewer/light_handle.h"

#include <array>

#include "imaging/scalar.h"

namespace qv {
namespace {

constexpr float ringRadius = 150;  // before the widget's scale
constexpr int tickCount = 25;

float cosOf(float degrees) { return std::cos(toRadians(degrees)); }
float sinOf(float degrees) { return std::sin(toRadians(degrees)); }

/// The inner and the outer end of each ray.
const auto sunRays = [] {
    constexpr std::size_t rayCount = 21;
    std::array<std::pair<Vec2, Vec2>, rayCount> rays{};
    for (std::size_t k = 0; k < rayCount; ++k) {
        // The rays start at 12, clear of the sun's circle of radius 10.
        const Vec2 direction = turned(Vec2::unitX, float(k) * 2 * pi / rayCount);
        rays[k] = {direction * 12, direction * 20};
    }
    return rays;
}();

}  // namespace

LightDirectionHandle::LightDirectionHandle(std::string_view name, float elevationDegrees, float azimuthDegrees)
    : HandleWidget(name), elevation(elevationDegrees), azimuth(azimuthDegrees) {
    updateExtent();
}

void LightDirectionHandle::updateExtent() {
    const Vec2 reach = Vec2::one * (scale() * ringRadius);
    setExtent(reach * -1, reach * 2);
}

void LightDirectionHandle::setScale(float scale) {
    Widget::setScale(scale);
    // The extent is computed from `scale()`, so it follows the new scale only if updated
    // afterwards.
    updateExtent();
}

LightDirectionHandle::Part LightDirectionHandle::flatPartAt(Vec2 point, Vec2 tolerance) const {
    // The ring is tried first, so it wins where the bar crosses it.
    if (isNear(point.length(), ringRadius, tolerance.x)) return Part::Ring;
    // Turns the point back so that the bar lies along x: at azimuth 90, (0, 100) becomes 100 along
    // and 0 across.
    const auto [along, across] = turned(point, toRadians(-azimuth));
    return std::abs(across) < tolerance.y && std::abs(along) < ringRadius + tolerance.x ? Part::Bar : Part::None;
}

LightDirectionHandle::Part LightDirectionHandle::tiltedPartAt(Vec2 point, Vec2 tolerance) const {
    // The ring shows as an ellipse squeezed along x. At elevation 60 and y = 90, the half chord is
    // 120 and the ring is at x = 60 and -60. Beyond the top or bottom the square is negative, and
    // no root is taken.
    const float halfChordSquared = ringRadius * ringRadius - point.y * point.y;
    if (halfChordSquared >= 0 &&
        isNear(std::abs(point.x), std::sqrt(halfChordSquared) * std::abs(cosOf(elevation)), tolerance.x))
        return Part::Ring;
    // At azimuth 30 the bar lies at height 75 and reaches about 130 to either side.
    const bool onBar = isNear(point.y, ringRadius * sinOf(azimuth), tolerance.y) &&
                       std::abs(point.x) < ringRadius * std::abs(cosOf(azimuth));
    return onBar ? Part::Bar : Part::None;
}

Hit LightDirectionHandle::hitTest(Vec2 point, Vec2 tolerance) {
    const Vec2 unscaled{point.x / scale(), point.y / scale()};
    return hitPart(part_, tilted ? tiltedPartAt(unscaled, tolerance) : flatPartAt(unscaled, tolerance)).asLine();
}

float LightDirectionHandle::alongBar(Vec2 point) const {
    return tilted ? point.x : turned(point, toRadians(-azimuth)).x;
}

bool LightDirectionHandle::press(Vec2 point) {
    turn_.start(point);
    // Without a fresh start, the first step would include the jump from where the last drag ended.
    lastBar_ = alongBar(point);
    return HandleWidget::press(point);
}

bool LightDirectionHandle::drag(Vec2 point) {
    if (part_ == Part::None) return false;
    if (part_ == Part::Ring) {
        // A negative cosine mirrors the ring in `drawRing`, so the pointer's turn counts the other
        // way.
        const bool seenFromBehind = tilted && cosOf(elevation) < 0;
        // Steps add up without wrapping, so two full turns change the azimuth by 720.
        azimuth += turn_.step(point) * (seenFromBehind ? -1.0f : 1.0f);
        return reportChange(azimuth);
    }
    // The whole bar is half a turn.
    const float along = alongBar(point);
    // At scale 1 the bar is 300 long, so 50 towards its positive end takes off 30 degrees. The sun
    // sits at the cosine of the elevation, so it follows the pointer.
    elevation -= (along - std::exchange(lastBar_, along)) * 180 / (scale() * ringRadius * 2);
    return reportChange(elevation);
}

bool LightDirectionHandle::release() {
    const bool changed = HandleWidget::release();
    // Cleared last, so `part_` still names the held part while listeners hear of the release.
    part_ = Part::None;
    return changed;
}

void LightDirectionHandle::draw() {
    const BoldLines bold;
    const GlFrame frame;
    frame.scale(Vec2::one * scale());
    // Drawn before the frame moves, because the ring applies the azimuth itself.
    drawRing();
    if (tilted)
        frame.translate({0, ringRadius * sinOf(azimuth)});
    else
        frame.rotate(azimuth);
    drawBar();
    drawSun();
}

void LightDirectionHandle::drawRing() const {
    const GlFrame frame;
    if (tilted) {
        Pen{colourSunGrey}.circle(Vec2::zero, ringRadius);
        frame.scale({cosOf(elevation), 1});
    }
    // Turned after the squeeze, so the ticks run round within the ring's plane and the squeeze
    // stays along x.
    frame.rotate(azimuth);
    const Pen stroke = pen(colourSunGold, part_ == Part::Ring);
    stroke.circle(Vec2::zero, ringRadius);
    for (int tick = 0; tick < tickCount; ++tick) {
        frame.rotate(360.0f / tickCount);
        stroke.line({ringRadius - 5, 0}, {ringRadius + 5, 0});
    }
}

/// The bar is a second ring seen edge-on, so only the ticks of its near half show.
void LightDirectionHandle::drawBar() const {
    const GlFrame frame;
    if (tilted) frame.scale({cosOf(azimuth), 1});
    const Pen stroke = pen(colourSunGold, part_ == Part::Bar);
    stroke.line({-ringRadius, 0}, {ringRadius, 0});
    for (int tick = 0; tick < tickCount; ++tick) {
        const auto [cosine, sine] = turned(Vec2::unitX, toRadians(elevation) + float(tick) * (2 * pi / tickCount));
        // Ticks reach 5 at the bar's ends and 10 in its middle.
        const float reach = 5 * (2 - std::abs(cosine));
        if (sine > 0) stroke.line({ringRadius * cosine, reach}, {ringRadius * cosine, -reach});
    }
}

void LightDirectionHandle::drawSun() const {
    const float foreshortening = tilted ? cosOf(azimuth) : 1;
    const GlFrame frame({ringRadius * cosOf(elevation) * foreshortening, 0});
    // In the flat view the sun grows to 1.5 times its size at elevation 90 and shrinks to half at
    // -90.
    frame.scale(Vec2::one * (1 + 0.5f * sinOf(elevation) * foreshortening));
    // Undoes the flat view's turn, so the rays keep their direction. The tilted view draws just
    // circles, which look the same turned.
    frame.rotate(-azimuth);

    const Pen rays = pen(colourSunYellow);
    // Takes the colour without the gaps: the circles turn white when pressed but are not dashed
    // under the pointer.
    const Pen solid{rays.colour};
    solid.circle(Vec2::zero, 10);
    if (tilted) return solid.circle(Vec2::zero, 13);
    for (const auto& [inner, outer] : sunRays) rays.line(inner, outer);
}

}  // namespace qv
