// Adds a star to every highlight: what passes the threshold is convolved with the star and added to the source.
#pragma once

#include "plugins/stylise/sparkle/star_kernel.h"
#include "plugins/stylise/sparkle/threshold_operation.h"

namespace qv::sparkle {

struct SparkleSettings {
    StarShape star;
    Threshold threshold;
    float gain = 5;  ///< the light of one spoke, as a multiple of its highlight's
};

/// A chain of other runs, with no stage of its own: `start` makes the layer of sparkles and `finish` adds it.
class SparkleOperation final : public Operation<Map8> {
public:
    explicit SparkleOperation(const SparkleSettings& settings) : settings_(settings) { setStageCount(0); }

private:
    void start(const Map8& src, Map8& dst) override;
    void finish(const Map8& src, Map8& dst) override;

    SparkleSettings settings_;
    Map8 sparkles_;
};

}  // namespace qv::sparkle
