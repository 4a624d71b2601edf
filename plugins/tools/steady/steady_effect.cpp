// Q_Steady: takes the flicker out of a clip by holding a box of each frame at the colour it has in one of them.
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"
#include "plugins/tools/steady/steady_corrector.h"

namespace qv::steady {
namespace {

// These numbers follow the order in which setupParams adds the controls, from Source Frame at 3 to
// the crops group at 8. A control added or moved there must be matched here.
enum Param { SourceFrame = 3, BoxPosition, BoxXSize, BoxYSize, Mode, SourceCrops, ViewerControl = 19 };

/// With the source's place and edges, but uncropped. The source itself when the host has no other frame to give.
Map8 referenceFrame(Render& render, const Map8& source) {
    const InData& in = render.call().in;
    if (in.timeStep == 0) return source.view();
    // Limits the frame to the clip's length, which also keeps the product below within 32 bits.
    // With a total time of 2400 and a step of 100, a Source Frame of 50 becomes 24.
    const auto frame = std::min<std::int64_t>(render.integer(SourceFrame), std::int64_t{in.totalTime} / in.timeStep);
    const ParamDef* layer = render.tryCheckout(inputParam, std::int32_t(frame * in.timeStep));
    // With the source as its own reference the two means agree, and the laws have nothing to
    // correct.
    if (!layer || !layer->layer.pixels) return source.view();

    Map8 reference = viewOf(layer->layer);
    // The same origin and edges make the box's coordinates mean the same place in both frames,
    // also where the box hangs over the side.
    reference.setOrigin(source.xAxis.origin, source.yAxis.origin);
    reference.copyEdgeModes(source);
    reference.setEdgeColour(source.edgeColour());
    return reference;
}

// The sizes are scaled by the downsampling here, the centre is used as it comes. A size of 250 at
// half resolution gives 125, which reaches 62 pixels to either side. A size of 0 still measures
// the centre pixel, so the mean never divides by zero. The output only serves as the destination
// that the run asks for; the measurement leaves it untouched.
MeanColour measureBox(Render& render, const Map8& frame) {
    const Vec2 centre = render.point(BoxPosition);
    const Vec2 size = Vec2{render.number(BoxXSize), render.number(BoxYSize)} * render.downsample();
    BoxStatistics box({toInt(centre.x), toInt(centre.y)}, toInt(size.x), toInt(size.y));
    render.run(box, frame, render.output());
    return box.mean();
}

// A render makes three runs: it measures the box in the reference frame, measures it in the
// current frame, and corrects the current frame by the two means. No result is kept from one
// render to the next.
class Q_SteadyEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Steady",
        .category = category::tools,
        .outFlags = standardOutFlags | OutFlag::ReadsOtherFrames | OutFlag::VariesWithTime,
        .description =
            "Q_Steady is used to reduce flicker in a clip.\n"
            "\n"
            "The flicker may be as a result of light variations\n"
            "during stop-motion photography, or may have been\n"
            "introduced via some transfer processes between the\n"
            "shooting of the original clip and its arrival on your\n"
            "desktop. Note that the reference box should be\n"
            "positioned over objects that do not move or animated\n"
            "to achieve the same result. Some experimentation with\n"
            "the Processing Mode may be required to stabilise the\n"
            "clip.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        // Not animated, so that the whole clip is held to one reference; a changing one would
        // bring in level changes of its own.
        params.addSliderParam("Source Frame", 5, {.slider = {0, 200}, .valid = {0, 50000}}, ParamFlag::NotAnimated);
        params.addPointParam("Box Position", 50, 50);
        params.addFixedSliderParam("Box X Size", 250, {.slider = {0, 500}, .valid = {0, 5000}}, ParamFlag::Collapsed);
        params.addFixedSliderParam("Box Y Size", 250, {.slider = {0, 500}, .valid = {0, 5000}}, ParamFlag::Collapsed);
        params.addPopupParam("Mode", 4,
                             "Colour Gamma|Greyscale Gamma|Colour Gain|Greyscale Gain|Colour Offset|Greyscale Offset|");
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        // The handles move the same parameters that measureBox reads, so the box on screen is the
        // box measured.
        const Place box = scene.floating().gizmo("xfm1", {.position = BoxPosition});
        box.sizeBox("box2", {.width = BoxXSize, .height = BoxYSize});
        scene.addSourceTab(SourceCrops);
        return scene.finish();
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops, CropPercent::WidthFirst);
        const MeanColour reference = measureBox(render, referenceFrame(render, source));
        const MeanColour current = measureBox(render, source);

        Map8& output = render.output();
        // The corrector builds its tables from both means as it is constructed, so both
        // measurements must be finished by now.
        render.runOver(output.extent(), SteadyCorrector(current, reference, render.popup<SteadyMode>(Mode)), source,
                       output);
        return render.finish({{sourceTab, source}});
    }
};

}  // namespace
}  // namespace qv::steady

QV_PLUGIN(qv::steady::Q_SteadyEffect)
