// Q_Sparkle: stars on the highlights.
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"
#include "plugins/stylise/sparkle/sparkle_operation.h"

namespace qv::sparkle {
namespace {

// The values run in the order in which `setupParams` adds the controls, from `Radius` at 3 to
// `SourceCrops` at 10, so both must change together. `ViewerControl` is set by hand and does not
// move along when an entry is added above it.
enum Param {
    Radius = 3,
    Aspect,
    ThresholdLevel,
    Gain,
    Rotation,
    SpokeCount,
    MaskThroughAlpha,
    SourceCrops,
    ViewerControl = 21,
};

// Turns the controls into the operation's units: radius in pixels of the render, angle in radians,
// threshold as a level. A Radius of 0.5 at a downsample factor of 0.5 would be 0.25 and is raised
// to 1; a Threshold of 90 is 229.5 before `toInt`.
SparkleSettings readSettings(const Render& render) {
    return {.star = {.radius = std::max(render.number(Radius) * render.downsample(), 1.0f),
                     .rotation = render.number(Rotation) * pi / 180,
                     .spokeCount = render.integer(SpokeCount),
                     .spokeScale = splitByAspect(1, render.percent(Aspect))},
            .threshold = {.level = toInt(render.percent(ThresholdLevel) * 255),
                          .maskThroughAlpha = render.checked(MaskThroughAlpha)},
            .gain = render.percent(Gain)};
}

// Keeps no state of its own: the controls, the viewer's handles and the render are tied together
// by the `Param` values alone.
class Q_SparkleEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Sparkle",
        .category = category::effects,
        .description =
            "Q_Sparkle adds sparkles to the highlights of an image. \n"
            "\n"
            "Use the Radius to alter the length of the spokes and the\n"
            "Gain to adjust the brightness. The Threshold parameter\n"
            "controls the luminance level above which sparkles are\n"
            "added.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        // The valid range may exceed the slider's, so the render must cope with a radius of 5000,
        // not just 200.
        params.addFixedSliderParam("Radius", 30, {.slider = {0.5f, 200}, .valid = {0.5f, 5000}});
        params.addFixedSliderParam("Aspect", 0, {.slider = {-100, 100}, .valid = {-100, 100}}, ParamFlag::Collapsed);
        params.addFixedSliderParam("Threshold", 90, {.slider = {0, 100}, .valid = {0, 100}});
        params.addFixedSliderParam("Gain", 500, {.slider = {0, 1000}, .valid = {0, 5000}});
        params.addAngleParam("Rotation", 0, ParamFlag::Collapsed);
        params.addSliderParam("Spoke Count", 6, {.slider = {2, 50}, .valid = {2, 50}}, ParamFlag::NotAnimated);
        params.addCheckboxParam("", "Mask Through Alpha", false);
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        // The spokes turn anticlockwise as Rotation grows, and are squeezed along the frame's own axes afterwards,
        // so the ellipse stays level beneath the ring.
        const Place star = scene.centred();
        // Both handles hang on the same place, so the ring turns about the ellipse's centre.
        star.circle("circle2", {.radius = Radius, .aspect = Aspect});
        star.gizmo("xfm1", {.rotation = Rotation, .turning = Turning::Anticlockwise});
        scene.addSourceTab(SourceCrops);
        return scene.finish();
    }

    // Settings are read anew for each call, as the radius depends on that render's downsampling.
    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops, CropPercent::ShareFirst);

        render.run(SparkleOperation(readSettings(render)), source, render.output());
        // Passes on the same cropped source that the operation has read, so that the source tab
        // matches what the sparkles were made from.
        return render.finish({{sourceTab, source}});
    }
};

}  // namespace
}  // namespace qv::sparkle

QV_PLUGIN(qv::sparkle::Q_SparkleEffect)
