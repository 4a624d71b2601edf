// A box blur along any direction, at a cost per pixel that does not depend on its length.
#pragma once

#include <atomic>

#include "filters/matte_warp/direction.h"
#include "imaging/operation.h"

namespace qv {

/// Averages the source over a segment through each pixel, one pixel longer than the direction's larger component.
///
/// The picture is covered with parallel lines, one pixel apart. The source is sampled along each, a running sum
/// filters the samples, and a pixel is read from the lines on either side of it. Every step truncates, so a filtered
/// blur comes out a level or two darker; saved projects rely on that look. Source and destination must differ.
class DirectionalBoxBlur final : public Operation<Map8> {
public:
    explicit DirectionalBoxBlur(const Direction& direction) : direction_(direction) {}

private:
    void start(const Map8& src, Map8& dst) override;
    void processBand(const Map8& src, Map8& dst) override;

    Direction direction_;
    /// Lines differ in length, so they are not shared out beforehand: each thread takes the next strip of them.
    std::atomic<int> nextStrip_ = 0;
};

}  // namespace qv
