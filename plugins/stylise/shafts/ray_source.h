// The matte that says where the light comes from.
#pragma once

#include <optional>

#include "filters/matte_warp/matte_processor.h"
#include "plugins/common/render.h"

namespace qv::shafts {

/// The "Matte Channel" popup: the items of `MatteChannel`, and one more.
enum class RayChannel { Luminance, InvertedLuminance, Alpha, InvertedAlpha, LuminanceMinusAlpha };

struct RaySourceSettings {
    RayChannel channel = RayChannel::Luminance;
    /// Without any, the channel is only stretched between the clip levels.
    std::optional<MatteProcessing> processing;
    Range clipPercent{0, 100};
    float size = 0;  ///< in pixels
    float hardness = 1;
};

/// Levels from 0 to 255 for every stored pixel of `layer`. They are read as the layer is, with 0 for an edge colour.
IntMap makeRaySource(Render& render, const Map8& layer, const RaySourceSettings& settings);

}  // namespace qv::shafts
