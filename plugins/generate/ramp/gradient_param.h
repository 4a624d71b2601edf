// Keeping a `ColourRamp` in a colour-key parameter, where projects save it and keyframes animate it.
//
// Record i of the value belongs to slot i of the ramp. Which records are part of the gradient is told by the key mask,
// which holds for all times and lives in the banner's value and in the sequence record. A record that is in the mask
// but not in use is a key that only other keyframes hold, and is filled from those.
#pragma once

#include "host/colour_keys.h"
#include "host/param_list.h"
#include "plugins/generate/ramp/colour_ramp.h"

namespace qv::ramp {

/// An arbitrary-data parameter with a custom control of the given size.
void addGradientParam(ParamList& params, const InData& in, const char* name, int uiWidth, int uiHeight,
                      const ColourKeyData& defaultKeys);

inline void setGradientKey(ColourKeyData& data, int slot, float position, const RampColour& colour) {
    data.keys[slot] = {position, {colour.red, colour.green, colour.blue, colour.alpha}, true};
}

/// Loads parameter `index`; without a value, the ramp keeps its keys. An error tells that the host refused the value
/// or one of its keyframes, and the ramp then holds what could be had.
HostError loadRampParam(const HostCall& call, int index, ColourRamp& ramp);

/// Writes the ramp's keys and their mask, and has the host take the value and render again.
void storeRampParam(const HostCall& call, int index, const ColourRamp& ramp);

}  // namespace qv::ramp
