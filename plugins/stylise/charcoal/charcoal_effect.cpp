// Q_Charcoal: a drawing of outlines and hatching.
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"
#include "plugins/stylise/charcoal/charcoal_operation.h"

namespace qv::charcoal {
namespace {

// The values are positions in the order setupParams adds its controls, so adding or moving one
// there shifts the later ones. A strokes group takes seven places: its start at 3, five sliders at
// 4 to 8 and its end at 9, which puts Shading at 10 and Seed at 17.
enum Param {
    Outlines = 3,
    Shading = 10,
    Seed = 17,
    SeedMethod,
    BlankThreshold,
    Paper,
    PaperAlpha,
    PenColour,
    PenAlpha,
    EtchMethod,
    ProcessAlpha,
    Blending,
    SourceCrops = 32,
    ViewerControl = 43,
};

/// Offsets from "Outlines" or "Shading".
namespace strokes {
// Offset 0 is the start of the group itself. The order is that of the sliders in addStrokesGroup:
// the shading's Length is 10 + 4 = 14.
enum Member { Threshold = 1, Pressure, Softness, Length, Separation };
}

// In the order of the popup's entries, as is Etch below; a change to one needs the same change to
// the other.
enum class SeedWith { Frame, Nothing, Pixel };
enum class Etch { OutlineAndShade, Outline, Shade };

struct StrokeDefaults {
    float threshold, softness, length;
    int separation;
};

// Serves both groups, which is why one set of offsets can read either.
void addStrokesGroup(ParamList& params, const char* name, const StrokeDefaults& initial) {
    constexpr SliderRanges<float> amount{.slider = {0, 100}, .valid = {0, 5000}};
    params.beginParamGroup(name);
    params.addFixedSliderParam("Edge Threshold", initial.threshold, {.slider = {0, 100}, .valid = {0, 100}});
    params.addFixedSliderParam("Pen Pressure", 10, amount);
    params.addFixedSliderParam("Softness", initial.softness, amount);
    params.addFixedSliderParam("Stroke Length", initial.length, amount);
    // The lower limit of 1 matters: the chance of starting a stroke is worked out by dividing by
    // the separation.
    params.addSliderParam("Stroke Separation", initial.separation, {.slider = {1, 100}, .valid = {1, 5000}});
    params.endParamGroup(name);
}

// The length is capped at the frame's longer side, which bounds the steps walked for each stroke
// and the rows searched for starts. In a frame of 640 by 480, a length of 5000 becomes 640, or 320
// steps for either half.
StrokeSettings readStrokes(const Render& render, int group, bool drawn, const Map& frame) {
    return {.drawn = drawn,
            .threshold = render.percent(group + strokes::Threshold),
            .pressure = render.percent(group + strokes::Pressure),
            .softness = render.number(group + strokes::Softness),
            .length = std::min(render.number(group + strokes::Length), float(std::max(frame.width(), frame.height()))),
            .separation = float(render.integer(group + strokes::Separation))};
}

// Only seeding by frame changes the pattern over time: seed 2 at frame 30 gives 32. The sum is
// unsigned, so a negative frame number wraps round instead of overflowing.
Seeding readSeeding(const Render& render) {
    const auto method = render.popup<SeedWith>(SeedMethod);
    const int frame = method == SeedWith::Frame ? toInt(render.frameNumber()) : 0;
    return {.seed = std::uint32_t(render.integer(Seed)) + std::uint32_t(frame), .byTone = method == SeedWith::Pixel};
}

// Each kind of stroke is drawn unless the popup asks for the other alone, so the first entry draws
// both.
CharcoalSettings readSettings(const Render& render, const Map& frame) {
    const auto etch = render.popup<Etch>(EtchMethod);
    return {.outlines = readStrokes(render, Outlines, etch != Etch::Shade, frame),
            .shading = readStrokes(render, Shading, etch != Etch::Outline, frame),
            .seeding = readSeeding(render),
            .blankFlat = render.checked(BlankThreshold),
            .paper = render.colour(Paper),
            .pen = render.colour(PenColour)};
}

class Q_CharcoalEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Charcoal",
        .category = category::effects,
        .description =
            "Q_Charcoal simulates a hand drawn picture using \n"
            "charcoal. Lines are drawn along edges and \n"
            "cross-hatching is used to fill in regions.\n"
            "\n"
            "Use the Blending functions to merge the \n"
            "effect back into the original image.",
        .colourAlphaPairs = {{{Paper, PaperAlpha}, {PenColour, PenAlpha}, edgeColourPair(SourceCrops)}},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        // A threshold of 10 lets outlines start where flatness is at most 0.1, a slope of about 10
        // grey levels a pixel. For the shading, 50 puts the limit between slope and flat ground at
        // a flatness of 0.5, a slope of about 1.7.
        addStrokesGroup(params, "Outlines", {.threshold = 10, .softness = 0.5f, .length = 5, .separation = 2});
        addStrokesGroup(params, "Shading", {.threshold = 50, .softness = 3, .length = 15, .separation = 15});
        params.addSliderParam("Seed", 2, {.slider = {1, 100}, .valid = {1, 5000}}, ParamFlag::Collapsed);
        params.addPopupParam("Random Seed Method", 1, "Seed with Frame|Fixed Seed|Seed with Pixel|");
        params.addCheckboxParam("", "Blank Threshold", false);
        // Alpha is blended by ink like the other channels, so with these defaults bare paper
        // leaves the operation transparent and full ink opaque.
        addColourWithAlpha(params, "Paper", "Paper Alpha", {.alpha = 0, .red = 255, .green = 255, .blue = 255});
        addColourWithAlpha(params, "Pen", "Pen Alpha", {.alpha = 255});
        params.addPopupParam("Etch Method", 1, "Outline and Shade|Outline|Shade|");
        addProcessAlphaParam(params);
        addBlendingGroup(params);
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        scene.addSourceTab(SourceCrops);
        return scene.finish();
    }

    // The order counts: the drawing fills the output, blending then merges the source into it, and
    // alpha is processed on the blended result.
    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops, CropPercent::ShareFirst);

        render.run(CharcoalOperation(readSettings(render, render.output())), source, render.output());
        render.blend(Blending, source);
        render.processAlpha(ProcessAlpha, source);
        return render.finish({{sourceTab, source}});
    }
};

}  // namespace
}  // namespace qv::charcoal

QV_PLUGIN(qv::charcoal::Q_CharcoalEffect)
