// The "Lighting" group of the warps that have a surface.
#pragma once

#include "filters/matte_warp/lighting.h"
#include "host/param_list.h"
#include "host/param_values.h"

namespace qv {

/// Offsets from the group's index.
namespace lighting {
enum Member { Enabled = 1, Colour, Direction, Elevation, Strength, FallOff };
}

/// `angleFlags` are those of "Direction" and "Elevation".
void addLightingGroup(ParamList& params, ParamFlag angleFlags = ParamFlag::None);

/// Nothing while the checkbox is off.
std::optional<LightingParams> readLighting(const ParamValues& values, int lightingGroup);

}  // namespace qv
