// Q_Median: grain removal.
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"
#include "plugins/tools/median/median_operation.h"

namespace qv::median {
namespace {

// The indices must match the order in which `setupParams` adds the controls, and the crops group
// takes several from 6 on.
enum Param { Mode = 3, EffectAmount, NumberOfPasses, SourceCrops, ViewerControl = 17 };

// In the order of the items of the Mode popup.
enum class MedianMode { Luminance, Rgb };

/// Over the whole frame, whatever the extent hint.
void runPass(Render& render, const SourceMix& mix, const Map8& from, Map8& to) {
    // A 5 x 5 median reads two pixels beyond each one it writes. Were a pass limited to the hinted
    // area, the next one would find unfiltered or empty neighbours along its border.
    if (render.popup<MedianMode>(Mode) == MedianMode::Luminance)
        render.runOver(to.extent(), LumaMedianOperation(mix), from, to);
    else
        render.runOver(to.extent(), RgbMedianOperation(mix), from, to);
}

/// The passes take turns between the output and a scratch frame, so that the last one ends in the output. Beyond
/// those two lies transparent black: only the first pass sees the source's edges.
void runPasses(Render& render, const Map8& source) {
    // The popup counts from 0, so its first item, One, gives a single pass.
    const int passCount = render.popup(NumberOfPasses) + 1;
    // An Effect of 10 becomes 0.9 here and one of 100 becomes 0. The cap holds the value at 1
    // should the percentage be negative.
    const SourceMix finalMix{&source, std::min(1 - render.percent(EffectAmount), 1.0f)};
    Map8 scratch;
    // A single pass goes straight from the source to the output and needs no scratch frame.
    if (passCount > 1 && !render.allocate(scratch, render.output())) return;

    const Map8* from = &source;
    // Counting down ties the target to the number of passes left: three passes write to output,
    // scratch, output, and two write to scratch, output. A pass thus never reads the map it is
    // writing.
    for (int left = passCount; left > 0; --left) {
        Map8& to = left % 2 == 1 ? render.output() : scratch;
        // Only the last pass mixes, and it does so with the untouched source. Mixing in every pass
        // would bring back grain that the next one has to remove again.
        runPass(render, left == 1 ? finalMix : SourceMix{}, *from, to);
        // Both possible targets outlive the loop, so the pointer stays valid for the next pass.
        from = &to;
    }
}

class Q_MedianEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Median",
        .category = category::tools,
        .description =
            "Q_Median removes grain from an image.\n"
            "\n"
            "Degraining tools are often used to reduce the colour\n"
            "variation in blue or green screens before keying.\n"
            "Q_Median is based on a hybrid median filter, which\n"
            "analyses a neighbourhood of pixels and sets the centre\n"
            "pixel to the median value of that region. This removes\n"
            "any pixels, which show a sudden change in intensity,\n"
            "which is typical of grain. Increase the Amount and the\n"
            "Number of Passes to remove more grain.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        params.addPopupParam("Mode", 1, "Luminance|RGB|");
        params.addFixedSliderParam("Effect", 10, {.slider = {0, 100}, .valid = {0, 100}});
        // The position of an item is what sets the number of passes, so a new one belongs at the
        // end.
        params.addPopupParam("Number of Passes", 1, "One|Two|Three|");
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        scene.addSourceTab(SourceCrops);
        return scene.finish();
    }

    // The filtering leaves `source` unchanged, so the Viewer's source tab can still show it
    // afterwards.
    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops, CropPercent::ShareFirst);

        runPasses(render, source);
        return render.finish({{sourceTab, source}});
    }
};

}  // namespace
}  // namespace qv::median

QV_PLUGIN(qv::median::Q_MedianEffect)
