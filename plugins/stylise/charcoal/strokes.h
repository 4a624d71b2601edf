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

/// The strokes that start in the calling thread's band of `run`. `tones` is the blurred grey picture; it and `ink` lie
/// at the origin, with the run's size and the same edge modes.
class Strokes {
public:
    Strokes(const ProcessState& run, const StrokeSettings& settings, Seeding seeding, const FloatMap& tones,
            FloatMap& ink)
        : run_(run), settings_(settings), seeding_(seeding), tones_(tones), ink_(ink) {}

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
    FloatMap& ink_;
};

}  // namespace qv::charcoal
