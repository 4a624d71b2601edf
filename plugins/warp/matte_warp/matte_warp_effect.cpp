// Q_MatteWarp: a distortion whose strength follows a matte.
#include "filters/blur_blend/box_blur.h"
#include "plugins/common/filtering.h"
#include "plugins/common/groups.h"
#include "plugins/common/scene.h"
#include "plugins/common/transform_params.h"
#include "plugins/warp/matte_warp/matte_extract.h"
#include "plugins/warp/matte_warp/matte_warp_operation.h"

namespace qv::matte_warp {
namespace {

enum Param {
    Matte = 4,
    MatteChannelPopup,
    MatteTransform,
    Softness = 12,
    Aspect,
    Strength,
    Deformation = 16,
    SourceTransform = 23,
    Filtering = 29,
    SourceCrops = 31,
    MatteCrops = 41,
    ViewerControl = 52,
};

/// About the centre of the output, with "Position" as an offset.
DeformationParams readTransform(const Render& render, int first) {
    using namespace transform;
    const Vec2 scales{render.number(first + XScale), render.number(first + YScale)};
    return {.centre = render.outputCentre(),
            .scale = scales * render.number(first + Scale) / Vec2{10000, 10000},
            .rotation = toTurnRadians(render.number(first + Rotation)),
            .offset = render.point(first + Position),
            .aspect = render.pixelAspect()};
}

Transforms readTransforms(const Render& render) {
    DeformationParams deformation = readTransform(render, Deformation);
    deformation.offset = deformation.offset.negated();
    return {.source = readTransform(render, SourceTransform),
            .matte = readTransform(render, MatteTransform),
            .deformation = deformation,
            .strength = render.number(Strength) / 100};
}

/// All of the matte, softened: once it is moved, any part of it may lie over the region. Beyond its edges, and
/// everywhere when there is no matte, the value is 0.
IntMap readMatteValues(Render& render, const Map8& matte) {
    Map8 stored = matte.view();
    stored.place(0, 0);
    IntMap values;
    if (!matte.hasPixels() || !render.allocate(values, stored)) return {};

    const Rect whole = values.extent();
    render.runOver(whole, MatteExtractOperation(render.popup<MatteChannel>(MatteChannelPopup)), stored, values);
    if (const float softness = render.number(Softness); softness > 0.01f) {
        const Vec2 radius = splitByAspect(softness * render.downsample(), render.number(Aspect) / 100);
        render.runOver(whole, MapBlur<FixedPointBox>({radius.x / 3, radius.y / 3}), values, values);
    }
    values.centreOn(render.output());
    return values;
}

class Q_MatteWarpEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_MatteWarp",
        .category = category::warpers,
        .description =
            "Q_MatteWarp distorts an image using a matte.\n"
            "\n"
            "The amount of distortion corresponds to the brightness\n"
            "of the matte, and the distortion takes the form of a\n"
            "scale, translation or rotation of the image. Where the\n"
            "matte is black there is no distortion. Where the matte\n"
            "is white the full distortion is applied. A matte with\n"
            "smooth changes in luminance will gently ramp in the\n"
            "distortion to give fluid like effects.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops), edgeColourPair(MatteCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);

        params.beginParamGroup("Distortion Source");
        params.addLayerParam("Matte");
        addMatteChannelParam(params);
        addTransformParams(params, {.rotationFlags = ParamFlag::Collapsed});
        params.endParamGroup("Distortion Source");

        params.addFixedSliderParam("Softness", 0, {.slider = {0, 100}, .valid = {0, 5000}});
        params.addFixedSliderParam("Aspect", 0, {.slider = {-100, 100}, .valid = {-100, 100}}, ParamFlag::Collapsed);
        params.addFixedSliderParam("Strength", 100, {.slider = {-200, 200}, .valid = {-5000, 5000}});

        params.beginParamGroup("Deformation Controls");
        addTransformParams(params, {.scale = 50});
        params.endParamGroup("Deformation Controls");

        params.beginParamGroup("Source");
        addTransformParams(params, {.rotationFlags = ParamFlag::Collapsed});
        params.endParamGroup("Source");

        addWarpFilteringParams(params, 500);
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        addCropsGroup(params, "Matte Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        // The deformation turns and scales about the centre of the matte, which its own Position moves, and then the
        // source's transform carries the result.
        scene.centred()
            .carriedBy("source", transformBinding(SourceTransform))
            .carriedBy("matte", {.position = MatteTransform + int(transform::Position)})
            .gizmo("xfm1", transformBinding(Deformation));
        scene.addSourceTab(SourceCrops);
        scene.addMatteTab(Matte, MatteCrops);
        return scene.finish();
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops);
        const Map8 matte = render.matte(Matte, MatteCrops);

        const IntMap values = readMatteValues(render, matte);
        const FilteredSampler sampler = makeSampler(render, source, Filtering, SharpnessPercent::Divided);
        render.run(MatteWarpOperation(readTransforms(render)), sampler, values, render.output());
        return render.finish({{sourceTab, source}, {Matte, matte}});
    }
};

}  // namespace
}  // namespace qv::matte_warp

QV_PLUGIN(qv::matte_warp::Q_MatteWarpEffect)
