// The eleven wipe patterns, as shapes laid out over the frame.
#pragma once

#include "plugins/tools/wipe/shape.h"

namespace qv::wipe {

/// In the order of the "Mode" popup.
enum class WipeMode {
    StripeRows,
    StripeColumns,
    VenetianRows,
    VenetianColumns,
    SnakeRows,
    SnakeColumns,
    Clock,
    Circles,
    Squares,
    Fan,
    Grid,
};

struct WipeLayout {
    int passes;      ///< at least 2
    float fraction;  ///< of the frame that is covered, from 0 to 1
    int width, height;
    WipeMode mode;
    float uniformity;  ///< 0: the passes run one after another; 1: all at once
};

/// In the pixels of the frame. Neighbouring shapes overlap a little, so that their soft edges leave no seam.
ShapeList buildPattern(const WipeLayout& layout);

/// Turns and scales a pattern about the frame's centre.
ShapeList placePattern(ShapeList pattern, const WipeLayout& layout, float angle, Vec2 scale);
/// The scale at which a pattern turned by `angle` still reaches the corners of the frame.
Vec2 coveringScale(const WipeLayout& layout, float angle);

}  // namespace qv::wipe
