// An image with a pyramid of halved copies, which tells the colour of an area at the cost of two bilinear reads.
#pragma once

#include <vector>

#include "filters/matte_warp/sample_runs.h"
#include "imaging/abort_record.h"
#include "imaging/sampling.h"

namespace qv {

/// The blend of the 2 x 2 stored pixels from (x, y) on, which must all exist.
inline Pixel4f bilinearQuad(const Map8& map, int x, int y, float fx, float fy) {
    return map.sampleNearEdge(fx, fy, {x, x + 1}, {y, y + 1});
}
inline Pixel4f sampleLevelBilinear(const Map8& level, float x, float y) { return level.sampleRect(x, y, x, y); }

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
    /// The further levels hold the crop window wherever it lies, so only level 0 has an origin.
    void setOrigin(int x, int y) { levels_[0].setOrigin(x, y); }
    void setOriginF(float x, float y) { levels_[0].setOriginF(x, y); }

    /// The pyramid is dropped then, and level 0 answers for every footprint.
    bool allocFailed() const { return allocFailed_; }
    int levelCount() const { return int(levels_.size()); }
    const Map8& level(int index) const { return levels_[index]; }
    /// Of the whole source, whatever its crop window. A footprint of this size reads the last level.
    float largestDimension() const { return float(std::max(level(0).width(), level(0).height())); }
    /// Takes the logarithm of a footprint to its place in the pyramid, from 0 to 1.
    float lodScale() const { return lodScale_; }

    /// Where a point falls among the columns, and among the rows, of level 0.
    std::pair<AxisPosition, AxisPosition> locate(float x, float y) const {
        return {locateOnAxis(level(0).xAxis, x), locateOnAxis(level(0).yAxis, y)};
    }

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
