// Light on its way through the surface, in packets of neighbouring pixels that land close together.
//
// Light lands in any row, whichever band sent it. So that no two bands add to one cell, the senders only note where
// each packet may land; every band then traces the packets that may reach its own rows. Each cell thus gets its light
// in the same order on every run, and no band needs a map of its own.
#pragma once

#include <array>

#include "imaging/random.h"
#include "plugins/generate/refract/splatter.h"

namespace qv::refract {

/// The light of up to `batchSize` pixels of one row.
struct LightPacket {
    std::uint32_t jitterState;
    /// Holds every row that the light lands in. It starts inside the map, and may wrap round once.
    Interval landing;

    bool mayReach(Interval rows, int height) const {
        return !landing.clampedTo(rows).empty() || !landing.clampedTo(rows.shifted(height)).empty();
    }
};

class PacketTracer {
public:
    /// Each pixel sends a light of 1, as `samples` x `samples` rays that `slopes` deflect. That map wraps both ways.
    PacketTracer(const VectorMap& slopes, int samples);

    /// Moves `jitterState` past the random numbers that tracing the packet will take.
    LightPacket survey(Interval columns, int y, std::uint32_t& jitterState) const;
    void trace(const LightPacket& packet, Interval columns, int y, Splatter& floor) const;

private:
    /// The slopes of a packet's worth of pixels, from (x, y) on.
    PointBatch slopesFrom(int x, int y) const;
    void traceSingleRays(Interval columns, int y, Splatter& floor) const;
    void traceJitteredRays(std::uint32_t jitterState, Interval columns, int y, Splatter& floor) const;

    const VectorMap& slopes_;
    int samples_;
    std::array<RandomSkip, batchSize + 1> skipPixels_;  ///< past the jitter of so many pixels
};

}  // namespace qv::refract
