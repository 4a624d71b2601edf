/*
 * Finds the segment that holds a frame by walking from frame 0, draws a random source start for
 * it, and adds how far the frame lies into the segment. Both random draws hash the seed with the
 * segment's start, so separate renders agree without any shared state.
 */
#include "plugins/stylise/jumble/jumble_timeline.h"

#include "imaging/random.h"
#include "imaging/scalar.h"

namespace qv::jumble {
namespace {

using FrameIndex = std::int64_t;

int segmentLength(const JumbleSettings& settings, FrameIndex start) {
    const auto random = float(noiseHash(std::uint32_t(settings.seed + 13 * start)));
    const float extra = std::max(settings.holdRandomness, 0.0f) * (2 - random * 0x1p-30f) * 0.5f;
    // A length of 0 would keep the walk in segmentStart on the same start for ever.
    return std::max(toInt(float(settings.frameHold) + extra), 1);
}

/// Each length depends on where its segment starts, so the only way to a segment is through all before it.
FrameIndex segmentStart(const JumbleSettings& settings, double frame, AbortRecord& abort) {
    constexpr unsigned segmentsPerPoll = 1 << 16;
    FrameIndex start = 0;
    for (unsigned walked = 1;; ++walked) {
        const FrameIndex next = start + segmentLength(settings, start);
        if (double(next) > frame || (walked % segmentsPerPoll == 0 && abort.poll())) return start;
        start = next;
    }
}

FrameIndex sourceStart(const JumbleSettings& settings, FrameIndex start, FrameIndex lastFrame) {
    const int reach = std::max(settings.seekRange, 0);
    // Start 3, reach 13 and lastFrame 99 give 0 to 16, so the hash is taken modulo 17. A start far
    // past the clip leaves lastFrame alone, which keeps the divisor at 1.
    const FrameIndex earliest = std::clamp<FrameIndex>(start - reach, 0, lastFrame);
    const FrameIndex latest = std::min(start + reach, lastFrame);
    return earliest + noiseHash(std::uint32_t(settings.seed + 23 * start + 1)) % (latest - earliest + 1);
}

}  // namespace

double jumbledFrame(const JumbleSettings& settings, double frame, int lastFrame, AbortRecord& abort) {
    const FrameIndex start = segmentStart(settings, frame, abort);
    return std::trunc(double(sourceStart(settings, start, lastFrame)) + (frame - double(start)));
}

}  // namespace qv::jumble
