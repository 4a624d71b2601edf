// Corrects a frame's colours by a law that takes its measured mean to that of a reference.
#pragma once

#include "plugins/tools/steady/box_statistics.h"

namespace qv::steady {

/// In the order of the "Mode" popup. The colour modes correct each channel by its own mean, the greyscale modes all
/// three alike by the luminance.
enum class SteadyMode { ColourGamma, GreyscaleGamma, ColourGain, GreyscaleGain, ColourOffset, GreyscaleOffset };

/// Alpha is copied. A channel whose means tell the law nothing, black for a gain, stays as it is.
class SteadyCorrector final : public Operation<Map8> {
public:
    SteadyCorrector(const MeanColour& current, const MeanColour& reference, SteadyMode mode);

private:
    void processBand(const Map8& src, Map8& dst) override;

    /// For red, green and blue: each level's correction, at its channel's place in a pixel's word.
    std::array<std::array<std::uint32_t, 256>, 3> tables_;
};

}  // namespace qv::steady
