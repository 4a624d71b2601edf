/*
 * Declares the parameter groups that effects have in common and reads the crops and blending
 * groups back. A member is found by adding its offset to the index of the group's opening, so the
 * order of the add calls and the `Member` enums have to agree. `beginControls` and
 * `finishWithViewer` belong together, as the first opens the "Controls" group that the second
 * closes.
 */
#include "plugins/common/groups.h"

namespace qv {
namespace {

constexpr SliderRanges<float> percentage{.slider = {0, 100}, .valid = {0, 100}};
constexpr SliderRanges<float> gain{.slider = {0, 200}, .valid = {0, 5000}};

namespace blending {
// Offsets from the group's opening parameter: with "Blending" at index 8, `SourceGain` is at 12.
enum Member { Method = 1, Blend, EffectGain, SourceGain };
}

}  // namespace

void beginControls(ParamList& params) {
    params.addAboutParam("About");
    params.beginParamGroup("Controls");
}

HostError finishWithViewer(ParamList& params) {
    params.endParamGroup("Controls");
    params.addCustomUiParam("Viewer", 252, 232);
    return params.finish();
}

// The slider has to come right after the colour, because `crops::EdgeColourAlpha` is one past
// `EdgeColour`. It starts at the colour's own alpha, so the two agree from the outset.
void addColourWithAlpha(ParamList& params, const char* name, const char* alphaName, HostColour initial) {
    params.addColourParam(name, initial, ParamFlag::Supervised);
    params.addSliderParam(alphaName, initial.alpha, {.slider = {0, 255}, .valid = {0, 255}},
                          ParamFlag::Supervised | ParamFlag::Collapsed | ParamFlag::NotAnimated, UiFlag::ControlOnly);
}

void addCropsGroup(ParamList& params, const char* name, EdgeMode initial) {
    params.beginParamGroup(name);
    // Popup defaults count from 1 and `EdgeMode` from 0, hence the + 1. `applyCrops` casts the
    // item straight back, so the items have to stay in the order of the enum.
    for (const char* axis : {"X Method", "Y Method"})
        params.addPopupParam(axis, int(initial) + 1, "Colour|Repeat|Reflect|Wrap|");
    addColourWithAlpha(params, "Edge Colour", "Edge Colour Alpha", {.alpha = 255});
    params.addFixedSliderParam("Left", 0, percentage);
    params.addFixedSliderParam("Right", 100, percentage);
    params.addFixedSliderParam("Bottom", 0, percentage);
    params.addFixedSliderParam("Top", 100, percentage);
    params.endParamGroup(name);
}

void applyCrops(const ParamValues& values, int cropsGroup, Map8& map, CropPercent percent) {
    // Left 25 on a map 1920 wide is column 480. The four formulas differ only in how they round,
    // so none of them may be simplified into another.
    const auto column = [&](int member) {
        const float share = values.number(cropsGroup + member), width = float(map.width());
        switch (percent) {
            case CropPercent::Divided: return toInt(width * share / 100);
            case CropPercent::ShareFirst: return toInt(share / 100 * width);
            case CropPercent::AsFactor: return toInt(fromPercent(share) * width);
            case CropPercent::WidthFirst: return toInt(fromPercent(width * share));
        }
        // Reached only by a value outside the enum, as each `CropPercent` returns above.
        return 0;
    };
    const bool divided = percent == CropPercent::Divided || percent == CropPercent::ShareFirst;
    // Percentages run up from the bottom while rows run down from the top, hence the 1 - share: in
    // a map of 540 rows, Top 100 is row 0 and Bottom 0 is row 540.
    const auto row = [&](int member) {
        const float share = values.number(cropsGroup + member);
        return toInt((1 - (divided ? share / 100 : fromPercent(share))) * float(map.height()));
    };
    // `setCrop` takes the top before the bottom, while the parameters have "Bottom" first.
    map.setCrop(column(crops::Left), column(crops::Right), row(crops::Top), row(crops::Bottom));
    map.setEdgeModes(values.popup<EdgeMode>(cropsGroup + crops::XMethod),
                     values.popup<EdgeMode>(cropsGroup + crops::YMethod));
    map.setEdgeColour(values.colour(cropsGroup + crops::EdgeColour));
}

void addProcessAlphaParam(ParamList& params, AlphaMode initial) {
    params.addPopupParam("Process Alpha", int(initial) + 1, "Yes|No|Opaque|");
}

void addBlendingGroup(ParamList& params, const BlendingOptions& options) {
// A macro, because only string literals can be joined with "Composite|" at compile time. That item
// goes last, so the others keep their numbers with or without it.
#define QV_METHODS \
    "None|Mix|Luminance|Chroma|Hue|Saturation|Value|Colour|Darken|Lighten|Screen|Multiply|Add|Subtract|Difference|"
    params.beginParamGroup("Blending");
    params.addPopupParam("Method", options.initialItem + 1,
                         options.offersComposite ? QV_METHODS "Composite|" : QV_METHODS);
    params.addFixedSliderParam("Blend", 50, percentage);
    params.addFixedSliderParam("Effect Gain", 100, gain);
    params.addFixedSliderParam("Source Gain", 100, gain);
    params.endParamGroup("Blending");
#undef QV_METHODS
}

// The gains and the blend stay in percent here, and the method counts from 0 like
// `BlendingOptions::initialItem`.
BlendingSettings readBlending(const ParamValues& values, int blendingGroup) {
    return {.methodItem = values.popup(blendingGroup + blending::Method),
            .blendPercent = values.number(blendingGroup + blending::Blend),
            .effectGainPercent = values.number(blendingGroup + blending::EffectGain),
            .sourceGainPercent = values.number(blendingGroup + blending::SourceGain)};
}

void addMatteChannelParam(ParamList& params, const char* name) {
    params.addPopupParam(name, 1, "Luminance|Inverted Luminance|Alpha|Inverted Alpha|");
}

}  // namespace qv
