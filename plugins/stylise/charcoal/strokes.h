// The two kinds of stroke, and which pixels start one.
#pragma once

#include "imaging/process_state.h"

namespace qv::charcoal {

/// Of the outlines or of the shading. Lengths are in pixels.
struct StrokeSettings {
    bool drawn;
    float threshold;  ///< 0 to 1; for outlines the greatest flatness, for shading the least steepness
    float pressure;   ///< ink per step
    float softness;   ///< how far the picture is blurred before its slopes are read
    float length;
    float separation;  ///< one white pixel in so many starts a stroke, and darker ones more often
};

/// What the chance of starting a stroke is drawn from.
struct Seeding {
    std::uint32_t seed;
    bool byTone;  ///< a pixel's grey rather than its place
};

/// Of the grey picture, seen as a landscape.
struct Normal {
    Vec2 downhill;   ///< of unit length, or zero on the level
    float flatness;  ///< 1 on the level, towards 0 on a cliff

    /// One step along the contour.
    Vec2 along() const { return {downhill.y, -downhill.x}; }
};

using NormalMap = PixelMap<Normal>;

/// Inks the calling thread's band of `run`, and no other rows. A stroke that crosses bands is walked by each of them,
/// so no cell is shared between threads.
///
/// `tones` is the blurred grey picture. All three maps lie at the origin, with the run's size and the same edge modes.
class Strokes {
public:
    Strokes(const ProcessState& run, const StrokeSettings& settings, Seeding seeding, const FloatMap& tones,
            const NormalMap& normals, FloatMap& ink)
        : run_(run), settings_(settings), seeding_(seeding), tones_(tones), normals_(normals), ink_(ink) {}

    /// Bent lines that follow an edge for as long as it stays steep.
    void drawOutlines() const;
    /// Straight lines along the contours; in flat areas diagonal hatching, unless those are to stay blank.
    void drawShading(bool blankFlat) const;

private:
    template <class Filter, class Draw>
    void forEachStart(Filter mayStart, Draw draw) const;

    const ProcessState& run_;
    StrokeSettings settings_;
    Seeding seeding_;
    const FloatMap& tones_;
    const NormalMap& normals_;
    FloatMap& ink_;
};

}  // namespace qv::charcoal
