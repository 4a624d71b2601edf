// The matte processor with a picture as its output, and the inversion that may come before it.
#pragma once

#include "filters/matte_warp/matte_processor.h"

namespace qv::grow {

/// Inverts what a matte is taken from, alpha or the three colours, and copies the rest.
class InvertOperation final : public Operation<Map8> {
public:
    explicit InvertOperation(LevelsChannel channel) : channel_(channel) {}

private:
    void processBand(const Map8& src, Map8& dst) override;

    LevelsChannel channel_;
};

/// Writes the matte into all four channels.
class GrowProcessor : public BasicMatteProcessor<Map8> {
public:
    using BasicMatteProcessor::BasicMatteProcessor;

private:
    void applyCurve() override;
};

/// Writes the matte back into what it was taken from. The other channels come from the input, uncropped.
class GrowChannelProcessor final : public GrowProcessor {
public:
    using GrowProcessor::GrowProcessor;

private:
    void applyCurve() override;
};

}  // namespace qv::grow
