// The warp itself: the matte's value at a point picks the matrix that says where the source is read.
#pragma once

#include "filters/matte_warp/filtered_sampler.h"
#include "imaging/operation.h"
#include "plugins/warp/matte_warp/transform_table.h"

namespace qv::matte_warp {

/// Runs on the source's sampler, the matte's values from 0 to 255, and the output. A matte that has been moved is read
/// at its nearest pixel when the source is, and else bilinearly.
class MatteWarpOperation final : public CombineOperation<FilteredSampler, IntMap, Map8> {
public:
    explicit MatteWarpOperation(const Transforms& transforms) : table_(transforms) {}

private:
    void processBand(const FilteredSampler& source, const IntMap& matte, Map8& output) override;
    void processBandFootprint(const FilteredSampler& source, const IntMap& matte, Map8& output) const;

    TransformTable table_;
};

}  // namespace qv::matte_warp
