// Q_Soften: defocus and sharpen.
#include "plugins/blur/soften/soften_operation.h"
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"

namespace qv::soften {
namespace {

// These are positions in the parameter list, so they have to match the order of the calls in
// `setupParams`. The end of a group takes a position too: "Blending" opens at 8, its members are 9
// to 12 and its end is 13, so the crops open at 14. They end at 23 and "Controls" at 24, which
// leaves 25 for the viewer.
enum Param { Mode = 3, Radius, Aspect, Channels, ProcessAlpha, Blending, SourceCrops = 14, ViewerControl = 25 };

// `item` counts from 0 in the order of the "Channels" popup, whose default of 2 counts from 1 and
// so means `Rgba` here. An item outside the table also gives `Rgba`.
ChannelSet channelSetOf(int item) {
    using enum ChannelSet;
    constexpr std::array sets{Rgb, Rgba, Grey, Red, Green, Blue, Alpha, Luminance, Chroma, U, V};
    return Interval{0, sets.size()}.contains(item) ? sets[item] : Rgba;
}

SoftenSettings readSettings(const Render& render) {
    // With Radius 30, Aspect 50 and no downsampling this is {30, 15}, and each of the three box
    // passes gets {10, 5}.
    const Vec2 radius = splitByAspect(render.number(Radius), render.percent(Aspect)) * render.downsample();
    return {.mode = render.popup<SoftenMode>(Mode),
            .channels = channelSetOf(render.popup(Channels)),
            .passRadius = radius * oneThird};
}

class Q_SoftenEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Soften",
        .category = category::blurs,
        .description =
            "Q_Soften can be used to defocus or sharpen an image.\n"
            "It produces very high quality results and can be \n"
            "animated smoothly over time.\n"
            "\n"
            "Use the Radius parameter to vary the amount of blurring.\n"
            "The Aspect parameter is used to bias the blur in one \n"
            "direction or the other.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        params.addPopupParam("Mode", 1, "Blur|Sharpen|");
        params.addFixedSliderParam("Radius", 30, {.slider = {0, 100}, .valid = {0, 5000}});
        params.addFixedSliderParam("Aspect", 0, {.slider = {-100, 100}, .valid = {-100, 100}});
        params.addPopupParam("Channels", 2, "RGB|RGBA|Grey|Red|Green|Blue|Alpha|Luminance|Chroma|U|V|");
        addProcessAlphaParam(params);
        addBlendingGroup(params);
        addCropsGroup(params, "Source Crops", EdgeMode::Repeat);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        scene.centred().circle("circle1", {.radius = Radius, .aspect = Aspect});
        scene.addSourceTab(SourceCrops);
        return scene.finish();
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops, CropPercent::AsFactor);

        // The order matters: the blend mixes the source into the softened picture that is already
        // in the output, and "Process Alpha" then works on the blended result.
        render.run(SoftenOperation(readSettings(render)), source, render.output());
        render.blend(Blending, source);
        render.processAlpha(ProcessAlpha, source);
        return render.finish({{sourceTab, source}});
    }
};

}  // namespace
}  // namespace qv::soften

QV_PLUGIN(qv::soften::Q_SoftenEffect)
