// Where the shapes that handles are drawn with cover the Viewer, so that a handle can find what shows under the
// pointer. Points are in the frame that the shape is drawn in, moved but neither turned nor scaled, so that a unit is a
// pixel, and y runs up the screen.
#pragma once

#include <cmath>

#include "imaging/vector.h"

namespace qv {

/// Half the width of a bold line, across its major axis.
inline constexpr float boldHalfWidth = 1;

/// A bold line from `from` to `to`, as the rasteriser draws it: widened across its major axis, and moved half a pixel
/// back along it and an eighth of a pixel across it. It is nowhere when its ends are one point.
bool lineCovers(Vec2 from, Vec2 to, Vec2 point);
/// A circle's bold outline, as the polygon of `circleSlices` sides that draws it; nowhere unless the radius is
/// positive.
bool ringCovers(Vec2 centre, float radius, Vec2 point);
/// A filled disc with a bold outline, as `drawDot` draws it.
bool dotCovers(Vec2 centre, float radius, Vec2 point);
/// A filled square with a bold outline, turned `degrees` anticlockwise about its centre, as `drawDiamond` draws it
/// when `degrees` is 45.
bool squareCovers(Vec2 centre, float halfSide, float degrees, Vec2 point);

/// How far each covers from its centre at most, in any direction.
inline float dotReach(float radius) { return radius + 2 * boldHalfWidth; }
inline float squareReach(float halfSide) { return halfSide * std::sqrt(2.0f) + 2 * boldHalfWidth; }

/// The sides of the polygon that draws a circle.
inline constexpr int circleSlices = 180;

}  // namespace qv
