// A generator works in colours that are multiplied by their alpha; the host wants them straight.
#pragma once

#include "plugins/common/groups.h"

namespace qv {

/// Whether the generator's pixels, alpha and all, go to the host with no later stage touching them.
inline bool deliversOwnAlpha(const ParamValues& values, int processAlphaParam, int blendingGroup) {
    return values.popup<AlphaMode>(processAlphaParam) == AlphaMode::Yes &&
           readBlending(values, blendingGroup).methodItem == BlendingSettings::none;
}

/// Red, green and blue stop at `fullScale`: under a very small alpha they would outgrow an int.
inline Pixel4f straightenColour(const Pixel4f& colour, bool wanted, float fullScale = 255) {
    const float gain = fullScale / (wanted && colour.a != 0 ? colour.a : fullScale);
    const auto straight = [=](float channel) { return std::min(channel * gain, fullScale); };
    return {colour.a, straight(colour.r), straight(colour.g), straight(colour.b)};
}

}  // namespace qv
