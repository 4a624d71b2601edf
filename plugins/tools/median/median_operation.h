// One pass of the hybrid median over a picture, and the mix with the source that ends the last pass.
#pragma once

#include "imaging/operation.h"

namespace qv::median {

/// How much of the unfiltered picture comes back into the result. Part of a pass, while each row is still in the cache.
struct SourceMix {
    const Map8* source = nullptr;
    float weight = 0;  ///< at most 1; 0 needs no source
};

/// What the two filters share. The source and the destination must be different pictures.
class InputOperation : public Operation<Map8> {
public:
    explicit InputOperation(const SourceMix& mix) : mix_(mix) {}

protected:
    /// The band loop: `filter(y, row)` fills a row of `dst`, which is then mixed.
    template <class Filter>
    void filterBand(Map8& dst, Filter filter) const;

private:
    SourceMix mix_;
};

/// Filters each of the four channels by itself.
class RgbMedianOperation final : public InputOperation {
public:
    using InputOperation::InputOperation;

private:
    void processBand(const Map8& src, Map8& dst) override;
};

/// Filters the luminance; every pixel keeps its chroma and its alpha.
class LumaMedianOperation final : public InputOperation {
public:
    using InputOperation::InputOperation;

private:
    void processBand(const Map8& src, Map8& dst) override;
};

}  // namespace qv::median
