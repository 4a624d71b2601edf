// Which frame of a clip stands in for which: the timeline is cut into segments, and each plays on from a random start.
#pragma once

#include "imaging/abort_record.h"

namespace qv::jumble {

struct JumbleSettings {
    int seekRange = 13;        ///< how many frames a segment may look back or ahead
    int frameHold = 5;         ///< the least length of a segment, in frames
    float holdRandomness = 0;  ///< the most frames by which a segment is longer than that
    int seed = 1;
};

/// The whole frame to show at `frame`. A segment that starts near `lastFrame` plays on beyond it.
/// The result means nothing once `abort` is stopped.
double jumbledFrame(const JumbleSettings& settings, double frame, int lastFrame, AbortRecord& abort);

}  // namespace qv::jumble
