// "Position", "Rotation", "Scale", "X Scale" and "Y Scale", which come in this order and are known by the first index.
#pragma once

#include "host/param_list.h"
#include "viewer/controls.h"

namespace qv {

/// Offsets from the index of "Position".
namespace transform {
enum Member { Position, Rotation, Scale, XScale, YScale };
}

struct TransformOptions {
    float position = 0;  ///< in percent of the layer, along both axes
    float scale = 100;
    float scaleSlider = 200;  ///< how far dragging reaches, either way
    ParamFlag rotationFlags = ParamFlag::None;
};

inline void addTransformParams(ParamList& params, const TransformOptions& options) {
    const SliderRanges<float> scales{.slider = {-options.scaleSlider, options.scaleSlider}, .valid = {-5000, 5000}};
    params.addPointParam("Position", options.position, options.position);
    params.addAngleParam("Rotation", 0, options.rotationFlags);
    params.addFixedSliderParam("Scale", options.scale, scales);
    params.addFixedSliderParam("X Scale", 100, scales, ParamFlag::Collapsed);
    params.addFixedSliderParam("Y Scale", 100, scales, ParamFlag::Collapsed);
}

/// For a gizmo with the handles of all five.
constexpr TransformBinding transformBinding(int first) {
    return {.position = first + transform::Position,
            .rotation = first + transform::Rotation,
            .scale = first + transform::Scale,
            .scaleX = first + transform::XScale,
            .scaleY = first + transform::YScale};
}

}  // namespace qv
