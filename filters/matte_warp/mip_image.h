// An image with a pyramid of halved copies, which tells the colour of an area at the cost of two bilinear reads.
#pragma once

#include <vector>

#include "filters/matte_warp/sample_runs.h"
#include "imaging/abort_record.h"
#include "imaging/pixel_map.h"

namespace qv {

/// The crop window of `level` at half its size, by box averages. Without pixels when the memory is refused.
Map8 halveMap(const Map8& level, AbortRecord* abort = nullptr);

/// Level 0 views the source, which must outlive the image. Any number of threads may sample at once.
class MipImage {
public:
    /// Multiplies every footprint: the smaller, the sharper.
    float footprintScale = 1;

    /// Builds the pyramid, so not for a band's thread. A refused level stops the run of `abort`, which is also polled.
    explicit MipImage(const Map8& source, AbortRecord* abort = nullptr) : abort_(abort) { assign(source); }

    void assign(const Map8& source);
    /// As for a `Map`. Builds the pyramid anew.
    void setCrop(int x0, int x1, int y0, int y1);
    void setEdgeModes(EdgeMode modeX, EdgeMode modeY);
    void setEdgeColour(Pixel8 colour);

    /// The pyramid is dropped then, and level 0 answers for every footprint.
    bool allocFailed() const { return allocFailed_; }
    int levelCount() const { return int(levels_.size()); }
    const Map8& level(int index) const { return levels_[index]; }
    /// Of the whole source, whatever its crop window. A footprint of this size reads the last level.
    float largestDimension() const { return float(std::max(level(0).width(), level(0).height())); }
    /// Takes the logarithm of a footprint to its place in the pyramid, from 0 to 1.
    float lodScale() const { return lodScale_; }

    /// The colour over each footprint, from the two levels nearest to the longer side of its box.
    void sample(const Footprints& footprints, SampleTarget out) const;
    /// The same for footprints of one size around `centres`. Up to a scaled size of 1 this is `sampleBilinear`.
    void sample(Points centres, float footprint, SampleTarget out) const;

    Pixel4f sampleRect(float x0, float y0, float x1, float y1) const;
    /// The half sizes themselves are the footprint: half of what `sampleRect` takes for the same box.
    Pixel4f sampleBox(float cx, float cy, float halfWidth, float halfHeight) const {
        return sampleRect(cx - halfWidth / 2, cy - halfHeight / 2, cx + halfWidth / 2, cy + halfHeight / 2);
    }

private:
    void buildLevels();

    AbortRecord* abort_;
    std::vector<Map8> levels_;
    float lodScale_ = 0;
    bool allocFailed_ = false;
};

}  // namespace qv
