#include "viewer/drawn_shapes.h"

#include <array>
#include <numbers>

#include "imaging/scalar.h"

namespace qv {
namespace {

/// The rasteriser's window rows count down the screen.
Vec2 inWindow(Vec2 point) { return {point.x, -point.y}; }
Vec2 swapped(Vec2 point) { return {point.y, point.x}; }

/// A line that runs farther along x than along y, in window coordinates: it covers the pixel centres within a half
/// width of it upwards or downwards, after it has been moved half a pixel back along x and an eighth of a pixel up
/// the window. `across` is the sign of that eighth: a line that runs farther along y is moved down the window's
/// columns, which are its rows here.
bool xMajorCovers(Vec2 from, Vec2 to, Vec2 point, float across) {
    const float back = from.x < to.x ? -0.5f : 0.5f;
    const float start = from.x + back, end = to.x + back;
    if (!(std::min(start, end) <= point.x && point.x < std::max(start, end))) return false;
    const float centre = from.y + (point.x - start) / (end - start) * (to.y - from.y) + across * 0.125f;
    return centre - boldHalfWidth <= point.y && point.y < centre + boldHalfWidth;
}

}  // namespace

bool lineCovers(Vec2 from, Vec2 to, Vec2 point) {
    const Vec2 a = inWindow(from), b = inWindow(to), p = inWindow(point);
    const Vec2 span = b - a;
    if (std::abs(span.x) > std::abs(span.y)) return xMajorCovers(a, b, p, -1);
    if (span.y == 0) return false;
    return xMajorCovers(swapped(a), swapped(b), swapped(p), 1);
}

namespace {

/// A line at 45 degrees may be taken either way, by the last bit of its ends as the rasteriser has them; where the
/// two differ, nobody can say that it shows.
bool diagonalCovers(Vec2 from, Vec2 to, Vec2 point) {
    const Vec2 a = inWindow(from), b = inWindow(to), p = inWindow(point);
    const Vec2 span = b - a;
    if (std::abs(std::abs(span.x) - std::abs(span.y)) > 1e-3f * std::abs(span.x)) return lineCovers(from, to, point);
    return xMajorCovers(a, b, p, -1) && xMajorCovers(swapped(a), swapped(b), swapped(p), 1);
}

}  // namespace

bool ringCovers(Vec2 centre, float radius, Vec2 point) {
    if (!(radius > 0)) return false;
    // Where the sides' ends meet, the rasteriser may take a pixel that none of them holds alone: within a half width
    // of the circle it shows. Farther out only the sides near the point can cover it.
    const float distance = std::abs((point - centre).length() - radius);
    if (distance < boldHalfWidth) return true;
    if (distance > 2 * boldHalfWidth) return false;
    const auto corner = [&](int i) {
        const double angle = 2 * std::numbers::pi * i / circleSlices;
        return centre + Vec2{float(radius * std::sin(angle)), float(radius * std::cos(angle))};
    };
    for (int i = 0; i < circleSlices; ++i) {
        if (lineCovers(corner(i), corner(i + 1), point)) return true;
    }
    return false;
}

bool dotCovers(Vec2 centre, float radius, Vec2 point) {
    return (radius > 0 && (point - centre).length() < radius) || ringCovers(centre, radius, point);
}

bool squareCovers(Vec2 centre, float halfSide, float degrees, Vec2 point) {
    const float angle = toRadians(degrees);
    const float cosine = std::cos(angle), sine = std::sin(angle);
    const auto turned = [&](Vec2 offset) {
        return Vec2{offset.x * cosine - offset.y * sine, offset.x * sine + offset.y * cosine};
    };
    const Vec2 offset = point - centre;
    const Vec2 inSquare{offset.x * cosine + offset.y * sine, -offset.x * sine + offset.y * cosine};
    if (std::abs(inSquare.x) < halfSide && std::abs(inSquare.y) < halfSide) return true;

    // The outline runs round as `strokeRect` draws it, from the lower left corner.
    const float h = halfSide;
    const std::array<Vec2, 4> corners{centre + turned({-h, -h}), centre + turned({h, -h}), centre + turned({h, h}),
                                      centre + turned({-h, h})};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (diagonalCovers(corners[i], corners[(i + 1) % corners.size()], point)) return true;
    }
    return false;
}

}  // namespace qv
