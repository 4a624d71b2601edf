#include "plugins/stylise/sparkle/star_kernel.h"

namespace qv::sparkle {
namespace {

Vec2 scaledOffset(const StarShape& shape, float pixelAspect, Vec2 direction) {
    return {direction.x * shape.radius / pixelAspect * shape.spokeScale.x,
            direction.y * shape.radius * shape.spokeScale.y};
}

/// Keeps the last bit of a sine from deciding along which axis a diagonal spoke is drawn.
float snapped(float offset) { return std::round(offset * 1024) / 1024; }

/// A spoke ends three standard deviations out.
float levelAt(float deviations) { return float(std::exp(-0.5 * deviations * deviations)) * 255; }

}  // namespace

Point starReach(const StarShape& shape, float pixelAspect) {
    const Vec2 farthest = scaledOffset(shape, pixelAspect, {1, 1});
    // One more, as a sample between two pixels lights both.
    return {toInt(limitCoordinate(farthest.x)) + 1, toInt(limitCoordinate(farthest.y)) + 1};
}

std::vector<Vec2> spokeEnds(const StarShape& shape, float pixelAspect) {
    std::vector<Vec2> ends;
    for (int i = 0; i < shape.spokeCount; ++i) {
        const auto [cosine, sine] = Vec2::fromAngle(float(i) / float(shape.spokeCount) * pi * 2 + shape.rotation);
        const Vec2 end = scaledOffset(shape, pixelAspect, {sine, cosine});
        ends.push_back({snapped(end.x), snapped(end.y)});
    }
    return ends;
}

void SpokeGenerator::start(Map8& map) {
    singleThread = true;
    forEachRow([&](int y) { std::ranges::fill(map.row(columnRange(), y), Pixel8{}); });

    // Wrapping keeps a sample that rounding may push past the reach inside the map.
    Map8 centred = map.view();
    centred.place(centre_.x - map.width() / 2, centre_.y - map.height() / 2);
    centred.setEdgeModes(EdgeMode::Wrap, EdgeMode::Wrap);
    const Vec2 centre{float(centre_.x), float(centre_.y)};
    for (const Vec2 end : ends_) {
        if (!poll()) drawSpoke(centre, centre + end, centred);
    }
}

/// One sample for every whole step along the major axis, and one at the very end.
void SpokeGenerator::drawSpoke(Vec2 start, Vec2 end, Map8& map) {
    const Vec2 d = end - start;
    const bool xMajor = std::abs(d.x) > std::abs(d.y);
    const float major = xMajor ? d.x : d.y;
    const int steps = ceilToInt(std::abs(major));
    const float majorStep = major >= 0 ? 1 : -1;
    const float minorStep = steps > 0 ? (xMajor ? d.y : d.x) / float(steps) : 0;
    const Vec2 step = xMajor ? Vec2{majorStep, minorStep} : Vec2{minorStep, majorStep};
    for (int k = 0; k < steps; ++k)
        splatPoint(start + step * float(k), map, levelAt(float(3 * k) / float(steps)), {}, {});

    // The pixel behind the end has had a sample already, and gets only what the last, shorter step adds.
    const Vec2 last = start + step * float(steps - 1);
    const float lastStep = std::abs(xMajor ? end.x - last.x : end.y - last.y);
    const float startAlong = xMajor ? start.x : start.y, endAlong = xMajor ? end.x : end.y;
    const Sides tip = endAlong > startAlong   ? Sides{.before = lastStep}
                      : startAlong > endAlong ? Sides{.after = lastStep}
                                              : Sides{};
    splatPoint(end, map, levelAt(3), xMajor ? tip : Sides{}, xMajor ? Sides{} : tip);
}

/// The root of each bilinear weight keeps a slanted spoke as bright as a straight one.
void SpokeGenerator::splatPoint(Vec2 position, Map8& map, float value, Sides alongX, Sides alongY) {
    const Point corner{floorToInt(position.x), floorToInt(position.y)};
    const Vec2 fraction = position - Vec2{float(corner.x), float(corner.y)};
    const float columns[] = {(1 - fraction.x) * alongX.before, fraction.x * alongX.after};
    const float rows[] = {(1 - fraction.y) * alongY.before, fraction.y * alongY.after};
    for (const int dy : {0, 1}) {
        for (const int dx : {0, 1}) {
            const float amount = std::sqrt(columns[dx] * rows[dy]) * value;
            if (amount == 0) continue;  // as for a neighbour beyond the reach
            const std::optional<Point> stored = map.resolvePoint(corner.x + dx, corner.y + dy);
            Pixel8& pixel = *map.pixelAddress(stored->x, stored->y);
            const int level = toLevel(float(pixel.red()) + amount);
            weight_ += level - pixel.red();
            pixel.fill(level);
        }
    }
}

}  // namespace qv::sparkle
