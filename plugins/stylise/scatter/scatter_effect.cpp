// Q_Scatter: pixels strewn about at random.
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"
#include "plugins/stylise/scatter/scatter_operation.h"

namespace qv::scatter {
namespace {

// The numbers follow the order in which setupParams adds the controls. Blending, SourceCrops and
// MatteCrops each stand for a whole group, hence the jumps after them.
enum Param {
    Radius = 3,
    Aspect,
    FreezeDiffusion,
    Matte,
    MatteChannelPopup,
    ProcessAlpha,
    Blending,
    SourceCrops = 15,
    MatteCrops = 25,
    ViewerControl = 36,
};

ScatterSettings readSettings(const Render& render) {
    // The radius is in pixels, so it is scaled along with a preview of reduced resolution. The
    // frame goes into the start of each band's random sequence: a constant 0 repeats one pattern
    // through time, as long as the bands and the region stay the same.
    return {.radius = splitByAspect(render.number(Radius), render.percent(Aspect)) * render.downsample(),
            .frame = render.checked(FreezeDiffusion) ? 0 : toInt(render.frameNumber())};
}

class Q_ScatterEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Scatter",
        .category = category::effects,
        .outFlags = standardOutFlags | OutFlag::VariesWithTime,
        .description =
            "Q_Scatter randomly scatters the pixels in an image.\n"
            "\n"
            "Use the Radius parameter to control the amount of \n"
            "scattering.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops), edgeColourPair(MatteCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        params.addFixedSliderParam("Radius", 15, {.slider = {0, 100}, .valid = {0, 5000}});
        params.addFixedSliderParam("Aspect", 0, {.slider = {-100, 100}, .valid = {-100, 100}}, ParamFlag::Collapsed);
        params.addCheckboxParam("", "Freeze Diffusion", false);
        params.addLayerParam("Matte");
        addMatteChannelParam(params);
        addProcessAlphaParam(params);
        addBlendingGroup(params);
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        addCropsGroup(params, "Matte Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        scene.centred().circle("circle1", {.radius = Radius, .aspect = Aspect});
        scene.addSourceTab(SourceCrops);
        scene.addMatteTab(Matte, MatteCrops);
        return scene.finish();
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops);
        const Map8 matte = render.matte(Matte, MatteCrops);
        // The operation keeps a reference to these weights, so they must outlive the run below. If
        // they have no pixels, it skips the fade and scatters at full strength.
        const Map8 weights = render.convertMatte(matte, render.popup<MatteChannel>(MatteChannelPopup));
        // Built by the first render that needs it and then kept, since its entries depend on no
        // setting; the radius is applied to them in ScatterOperation::start.
        if (!table_) table_.emplace();

        render.run(ScatterOperation(readSettings(render), *table_, weights), source, render.output());
        // Blending and alpha processing work on the output, so both must come after the run that
        // fills it.
        render.blend(Blending, source);
        render.processAlpha(ProcessAlpha, source);
        return render.finish({{sourceTab, source}, {Matte, matte}});
    }

    // The next render builds an identical table, because its random sequence starts from 0 each
    // time.
    void unload() override { table_.reset(); }

private:
    std::optional<OffsetTable> table_;
};

}  // namespace
}  // namespace qv::scatter

QV_PLUGIN(qv::scatter::Q_ScatterEffect)
