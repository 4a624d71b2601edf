// Q_Shafts: rays of light from the bright parts of a picture or a matte.
#include "filters/blur_blend/channel_copy.h"
#include "host/previews.h"
#include "plugins/common/filtering.h"
#include "plugins/common/groups.h"
#include "plugins/common/scene.h"
#include "plugins/stylise/shafts/ray_source.h"
#include "plugins/stylise/shafts/shaft_stage.h"

namespace qv::shafts {
namespace {

// The numbers are the positions of the entries that `setupParams` adds, where the start and the
// end of a group take one each. `MatteHardness` is 11, the end of "Ray Source" 12 and the start of
// "Rays" 13, so `Mode` is 14. An entry added or moved there shifts the numbers after it here.
enum Param {
    Matte = 4,
    ShowMatte,
    Channel,
    Processing,
    ClipMin,
    ClipMax,
    MatteSize,
    MatteHardness,
    Mode = 14,
    Colour,
    UseColour,
    Filtering,
    Centre = 19,
    RadialLength,
    DirectionalLength = 23,
    RayDirection,
    Bias = 26,
    Blending = 28,
    SourceCrops = 34,
    MatteCrops = 44,
    ViewerControl = 55,
};

RaySourceSettings readRaySource(const Render& render) {
    const int item = render.popup(Processing);  // "None" comes first
    // Item 1, "Shrink", becomes `MatteProcessing(0)`, so the popup's order after "None" has to
    // follow that enum. The size is in pixels and therefore follows the downsampling, while the
    // clip levels stay percentages and a hardness of 90 becomes 0.9.
    return {.channel = render.popup<RayChannel>(Channel),
            .processing = item > 0 ? std::optional(MatteProcessing(item - 1)) : std::nullopt,
            .clipPercent = {render.number(ClipMin), render.number(ClipMax)},
            .size = render.number(MatteSize) * render.downsample(),
            .hardness = render.number(MatteHardness) / 100};
}

ShaftSettings readRays(const Render& render) {
    const auto mode = render.popup<ShaftMode>(Mode);
    // This length does not follow the downsampling. Saved projects rely on that look.
    const Vec2 ray = Vec2::fromAngle(toRadians(render.number(RayDirection) + 90)) * render.number(DirectionalLength);
    // Angle and length are read back from the vector, so a negative slider value turns into a
    // positive length and half a turn: -50 acts as 50 in the opposite direction. A bias of 100
    // becomes 0.5 for radial rays, which is half the box's length toward the centre, and -0.5 for
    // directional ones.
    return {.mode = mode,
            .colour = render.checked(UseColour) ? std::optional(render.colour(Colour)) : std::nullopt,
            .highFiltering = readTwoLevelFiltering(render, Filtering) == FilterLevel::High,
            .bias = render.number(Bias) * (mode == ShaftMode::Radial ? 0.005f : -0.005f),
            .centre = render.point(Centre),
            .radialLength = render.number(RadialLength) / 100,
            .angle = ray.angle(),
            .length = ray.length(),
            .standAlone = readBlending(render, Blending).methodItem == BlendingSettings::none};
}

// Shows the handles of the mode in use and hides the others. The names have to match those that
// `buildViewer` gives its objects.
void showHandles(const InData& in, ShaftMode mode) {
    for (const char* name : {"xfm1", "circle2"}) setViewerObjectVisible(in, name, mode == ShaftMode::Radial);
    for (const char* name : {"xfm3", "xfm4", "arrow5"})
        setViewerObjectVisible(in, name, mode == ShaftMode::Directional);
}

// The matte of light is made first, and is then either shown as it is or turned into rays that are
// blended with the source.
class Q_ShaftsEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Shafts",
        .category = category::effects,
        .description =
            "Q_Shafts creates a backlit ray effect.\n"
            "\n"
            "The rays are sourced from either the luminance of the\n"
            "image or a matte. More rays will be generated in the\n"
            "white areas of the matte. It is important to manipulate\n"
            "the matte before adjusting the rays. The colour of the\n"
            "rays can be taken from the source image or a fixed\n"
            "colour.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops), edgeColourPair(MatteCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);

        params.beginParamGroup("Ray Source");
        params.addLayerParam("Matte");
        params.addCheckboxParam("", "Show Matte", false);
        // The chosen item is read as a `RayChannel`, so these items have to keep that enum's
        // order.
        params.addPopupParam("Matte Channel", 1,
                             "Luminance|Inverted Luminance|Alpha|Inverted Alpha|Luminance Minus Alpha|");
        params.addPopupParam("Matte Processing", 1, "None|Shrink|Grow|Halo|Halo Inner|Halo Outer|");
        params.addFixedSliderParam("Clip Min", 5, {.slider = {0, 100}, .valid = {0, 100}});
        params.addFixedSliderParam("Clip Max", 95, {.slider = {0, 100}, .valid = {0, 100}});
        params.addFixedSliderParam("Matte Size", 0, {.slider = {0, 100}, .valid = {0, 5000}});
        params.addFixedSliderParam("Matte Hardness", 90, {.slider = {0, 100}, .valid = {0, 100}});
        params.endParamGroup("Ray Source");

        params.beginParamGroup("Rays");
        params.addPopupParam("Mode", 1, "Radial Rays|Directional Rays|");
        params.addColourParam("Colour", {255, 255, 255, 255});
        params.addCheckboxParam("", "Use Colour", false);
        addTwoLevelFilteringParam(params);
        params.beginParamGroup("Radial Rays");
        params.addPointParam("Centre", 50, 50);
        // Both modes have a "Length", told apart by index. This one is a percentage of the
        // distance from the centre, while the directional one is in pixels and may be negative.
        params.addFixedSliderParam("Length", 50, {.slider = {0, 100}, .valid = {0, 5000}});
        params.endParamGroup("Radial Rays");
        params.beginParamGroup("Directional Rays");
        params.addFixedSliderParam("Length", 50, {.slider = {-500, 500}, .valid = {-5000, 5000}});
        params.addAngleParam("Direction", 45);
        params.endParamGroup("Directional Rays");
        // The valid range is far wider than the slider: 5000 moves the light by 25 times the
        // length of the rays.
        params.addFixedSliderParam("Bias", 100, {.slider = {-100, 100}, .valid = {-5000, 5000}});
        params.endParamGroup("Rays");

        addBlendingGroup(params, {.initialItem = BlendingSettings::itemOf(BlendMethod::Add)});
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        addCropsGroup(params, "Matte Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        scene.floating().gizmo("xfm1", {.position = Centre}).circle("circle2", {.radius = RadialLength});
        scene.centred()
            .gizmo("xfm3", {.rotation = RayDirection})
            .turned("xfm4", 90)
            .arrow("arrow5", {.length = DirectionalLength, .bias = Bias});
        scene.addSourceTab(SourceCrops);
        scene.addMatteTab(Matte, MatteCrops);
        return scene.finish();
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops);
        const Map8 matte = render.matte(Matte, MatteCrops);
        showHandles(call.in, render.popup<ShaftMode>(Mode));

        // Without matte pixels the source itself tells where the light comes from. Both branches
        // below need this map, so it is made before the checkbox is read.
        const IntMap raySource = makeRaySource(render, matte.hasPixels() ? matte : source, readRaySource(render));
        if (render.checked(ShowMatte)) {
            render.run(MapToArgbOperation(MapToArgbOperation::Alpha::Opaque), raySource, render.output());
        } else {
            // The rays have to be in the output before the blend works on it. They arrive there
            // premultiplied, unless the blending method is none, in which case the stage has
            // already divided them by their alpha.
            render.run(ShaftStage(readRays(render)), source, raySource, render.output());
            render.blend(Blending, source);
        }
        return render.finish({{sourceTab, source}, {Matte, matte}});
    }
};

}  // namespace
}  // namespace qv::shafts

QV_PLUGIN(qv::shafts::Q_ShaftsEffect)
