// Laying ink on a sheet that all bands draw on at once.
#pragma once

#include <atomic>

#include "imaging/pixel_map.h"

namespace qv::charcoal {

/// This much ink gives the pen's colour, and more changes nothing.
inline constexpr float fullInk = 1;

/// One band's pen. All pens of a stage press alike, so a cell's sum does not depend on the order they come in.
class Pen {
public:
    /// The band's strokes start in `rows`, and no stroke of any band strays more than `reach` rows from its start.
    Pen(FloatMap& sheet, float pressure, Interval rows, int reach)
        : sheet_(sheet), pressure_(pressure), own_{sheet.extent().x, rows.widened(-reach)} {}

    /// Beyond the sheet, its edge modes say where the ink goes.
    void mark(int x, int y) {
        if (own_.contains(x, y))
            *sheet_.pixelAddress(x, y) += pressure_;
        else if (const auto cell = sheet_.resolvePoint(x, y))
            addShared(*sheet_.pixelAddress(cell->x, cell->y));
    }

    /// `count` marks, a step apart.
    void line(Vec2 from, Vec2 step, int count) {
        for (int i = 0; i < count; ++i, from += step) mark(toInt(from.x), toInt(from.y));
    }

private:
    void addShared(float& cell) const {
        const std::atomic_ref<float> ink(cell);
        float before = ink.load(std::memory_order_relaxed);
        while (before < fullInk && !ink.compare_exchange_weak(before, before + pressure_, std::memory_order_relaxed)) {
        }
    }

    FloatMap& sheet_;
    float pressure_;
    Rect own_;  ///< out of every other band's reach, also round the edges
};

}  // namespace qv::charcoal
