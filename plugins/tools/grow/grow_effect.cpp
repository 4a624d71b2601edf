// Q_Grow: shrinks, grows or outlines the matte in a layer's luminance or alpha.
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"
#include "plugins/tools/grow/grow_processor.h"

namespace qv::grow {
namespace {

// The indices must match the order of the calls in `setupParams`. From `SourceCrops`, which is 10,
// the crops group needs several, so `ViewerControl` is set by hand.
enum Param { Processing = 3, TakenFrom, ClipMin, ClipMax, Size, Aspect, Hardness, SourceCrops, ViewerControl = 21 };

// The size is given for the full resolution and has to shrink with a reduced preview: a side of 10
// at a factor of 0.5 becomes 5. Whether the channel is inverted is not part of the settings,
// because `matteSource` has dealt with that beforehand.
MatteSettings readSettings(const Render& render) {
    return {.processing = render.popup<MatteProcessing>(Processing),
            .channel = levelsChannelOf(render.popup<MatteChannel>(TakenFrom)),
            .clip = {render.percent(ClipMin), render.percent(ClipMax)},
            .size = splitByAspect(render.number(Size), render.percent(Aspect)) * render.downsample(),
            .hardness = render.percent(Hardness)};
}

/// The source, or for the two inverse channels a map like it. The edge colour is never inverted.
Map8 matteSource(Render& render, const Map8& source) {
    const auto channel = render.popup<MatteChannel>(TakenFrom);
    Map8 inverted;
    // A failed allocation also falls back to the source, so the caller gets a map in either case.
    if (!isInverted(channel) || !render.allocate(inverted, source)) return source.view();
    // The copy takes over the origin of the source; without it the matte would be shifted against
    // the output whenever the source does not start at 0.
    inverted.place(source.xAxis.origin, source.yAxis.origin);
    inverted.setEdgeColour(source.edgeColour());
    // The whole map is inverted, not just the area to be rendered, because growing or shrinking
    // also looks at pixels around that area.
    render.runOver(inverted.extent(), InvertOperation(levelsChannelOf(channel)), source, inverted);
    return inverted;
}

class Q_GrowEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Grow",
        .category = category::tools,
        .description =
            "Q_Grow grows, shrinks (erodes) or extracts halos\n"
            "(outlines) from mattes.\n"
            "\n"
            "If adjusting the size has no effect on the matte, you\n"
            "may have to reduce the Hardness value.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        // The items of both popups have to stay in the order of the enums, as `readSettings` turns
        // the choice into a `MatteProcessing` and a `MatteChannel`.
        params.addPopupParam("Matte Processing", 3, "Shrink|Grow|Halo|Halo Inner|Halo Outer|");
        params.addPopupParam("Matte Channel", 1, "Luminance|Inverse Luminance|Alpha|Inverse Alpha|");
        params.addFixedSliderParam("Clip Min", 1, {.slider = {0, 100}, .valid = {0, 100}});
        params.addFixedSliderParam("Clip Max", 99, {.slider = {0, 100}, .valid = {0, 100}});
        params.addFixedSliderParam("Size", 10, {.slider = {0, 100}, .valid = {0, 5000}});
        params.addFixedSliderParam("Aspect", 0, {.slider = {-100, 100}, .valid = {-100, 100}}, ParamFlag::Collapsed);
        params.addFixedSliderParam("Hardness", 100, {.slider = {0, 100}, .valid = {0, 100}});
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        // The circle is tied to the Size and Aspect controls by their indices.
        scene.centred().circle("circle1", {.radius = Size, .aspect = Aspect});
        scene.addSourceTab(SourceCrops);
        return scene.finish();
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops, CropPercent::WidthFirst);
        const Map8 matte = matteSource(render, source);

        // Only the chosen channels were inverted. The others, which the processor copies from
        // `matte`, are therefore still those of the source.
        render.run(GrowChannelProcessor(readSettings(render)), matte, render.output());
        // The source tab gets the picture as it came in, even when the matte was made from an
        // inverted copy.
        return render.finish({{sourceTab, source}});
    }
};

}  // namespace
}  // namespace qv::grow

QV_PLUGIN(qv::grow::Q_GrowEffect)
