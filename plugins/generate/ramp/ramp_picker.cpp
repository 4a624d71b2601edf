#include "plugins/generate/ramp/ramp_picker.h"

#include "plugins/generate/ramp/gradient_param.h"
#include "viewer/viewer.h"

namespace qv::ramp {

RampPicker::RampPicker(int gradientParam, ColourPicker::AlphaSlider alpha)
    : gradientParam_(gradientParam), picker_("grad picker", {1, 1, 1, 1}, Orientation::Horizontal, alpha) {
    const float pickerHeight = std::trunc(1.5f * picker_.minSize().y);
    picker_.setPosition({1, 1});
    picker_.setSize({245, pickerHeight});
    bar_.setPosition(picker_.position() + Vec2{0, pickerHeight + 4});
    bar_.setSize({245, 195 - pickerHeight});

    bar_.setPicker(&picker_);
    bar_.setRamp(&ramp_);
    bar_.labelsKeys = bar_.chequered = true;
    bar_.labelsEndKeys = false;

    panel_.opaque = false;
    panel_.resizable = true;
    bar_.attachTo(&panel_);
    picker_.attachTo(&panel_);
    bind(panel_, bar_);
}

void RampPicker::pushToParams() { storeRampParam(viewer().hostCall(), gradientParam_, ramp_); }

void RampPicker::pullFromParams() {
    const Vec2 area = viewer().size();
    picker_.setSize({area.x - 5, picker_.size().y});
    bar_.setSize({area.x - 5, area.y - (picker_.size().y + 20)});
    panel_.setSize(area);

    // A new key is not in the parameter until it is dragged. Were a redraw to drop it, the drag would take hold of
    // its neighbour.
    if (!bar_.isPressed()) loadRampParam(viewer().hostCall(), gradientParam_, ramp_);
}

}  // namespace qv::ramp
