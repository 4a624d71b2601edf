// The gradient editor: a ramp bar above a colour picker, bound to a colour-key parameter.
#pragma once

#include "host/colour_keys.h"
#include "plugins/generate/ramp/ramp_bar.h"
#include "viewer/box_panel.h"
#include "viewer/param_control.h"

namespace qv::ramp {

class RampPicker final : public ParamControl {
public:
    RampPicker(int gradientParam, ColourPicker::AlphaSlider alpha);

    void pushToParams() override;
    /// Also fits the editor to its Viewer.
    void pullFromParams() override;

private:
    int gradientParam_;
    ColourRamp ramp_{ColourKeyData::keyCount};
    BoxPanel panel_{"Group"};
    ColourPicker picker_;
    RampBar bar_{"gradient", Orientation::Horizontal};
};

}  // namespace qv::ramp
