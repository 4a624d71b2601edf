// The direction and length of a streak, and how it is laid over the picture.
#pragma once

#include <cmath>

#include "imaging/vector.h"

namespace qv {

struct Direction {
    /// In pixels, with `dy` upwards. Both stay below 2^22, so that the sum of a streak's pixels fits an int.
    float dx = 0, dy = 0;
    float slope = 0;         ///< dy / dx, or 0
    float inverseSlope = 0;  ///< dx / dy, or 0
    float angle = 0, cos = 1, sin = 0;

    /// Whether neighbouring lines are mixed, or only the nearest one is read.
    bool filtered = false;
    /// Moves the streak along itself by so many pixels, backwards when positive.
    float lineOffset = 0;

    void set(float newDx, float newDy) {
        dx = newDx;
        dy = newDy;
        slope = dx != 0 ? dy / dx : 0;
        inverseSlope = dy != 0 ? dx / dy : 0;
        angle = Vec2{dx, dy}.angle();
        const Vec2 unit = Vec2::fromAngle(angle);
        cos = unit.x;
        sin = unit.y;
    }

    bool isSteep() const { return std::abs(dy) > std::abs(dx); }
    /// The line offset in the picture's coordinates, where y runs downwards.
    Vec2 shift() const { return {-(lineOffset * cos), lineOffset * sin}; }
};

}  // namespace qv
