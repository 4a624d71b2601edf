// Q_Wipe: gives a layer a wipe pattern for its alpha.
#include "filters/blur_blend/box_blur.h"
#include "filters/blur_blend/channel_copy.h"
#include "host/previews.h"
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"
#include "plugins/tools/wipe/patterns.h"
#include "plugins/tools/wipe/shape_renderer.h"

namespace qv::wipe {
namespace {

// clang-format off
enum Param {
    // These count the controls that setupParams adds, group starts and ends included: Scaling is 9
    // and Autoscale 13, the group's end takes 14, and so SourceCrops is 15. A control added or
    // moved there shifts the numbers here.
    Mode = 3, Wipe, Rotation, Passes, Softness, Uniformity,
    Scaling, Scale, XScale, YScale, Autoscale,
    SourceCrops = 15, ViewerControl = 26,
};
// clang-format on

// One is shown at a time, so that the scale has handles only while it has an effect.
constexpr const char* scalingGizmo = "xfm1";
constexpr const char* turningGizmo = "xfm2";

WipeLayout readLayout(Render& render) {
    const auto mode = render.popup<WipeMode>(Mode);
    // Clock counts down where the others count up: a Wipe of 30 gives it a fraction of 0.7, and
    // the others 0.3.
    return {.passes = render.integer(Passes),
            .fraction = fromPercent(mode == WipeMode::Clock ? 100 - render.number(Wipe) : render.number(Wipe)),
            .width = render.output().width(),
            .height = render.output().height(),
            .mode = mode,
            .uniformity = render.percent(Uniformity)};
}

ShapeList buildShapes(const Render& render, const WipeLayout& layout) {
    // Saved projects rely on the half turn.
    const float angle = toRadians(render.number(Rotation) + 180);
    // Two percentages are multiplied, hence the 0.0001: an X Scale of 50 with a Scale of 100 gives
    // 0.5.
    const Vec2 scale = Vec2{render.number(XScale), render.number(YScale)} * render.number(Scale) * 0.0001f;

    ShapeList shapes = buildPattern(layout);
    if (angle != 0 || scale != Vec2::one) {
        shapes = placePattern(std::move(shapes), layout, angle,
                              render.checked(Autoscale) ? coveringScale(layout, angle) : scale);
    }
    // Set on the finished pattern, so that it reaches nested shapes too. It gives the edges their
    // narrow fade of a pixel's diagonal; the Softness control is left to the blur in drawMatte.
    for (const ShapePtr& shape : shapes) shape->setFlag(true);
    return shapes;
}

/// Into the output's alpha.
void drawMatte(Render& render) {
    Map8 matte = render.output().view();
    const WipeLayout layout = readLayout(render);
    // Nothing is drawn at the start, and nothing blurs into it.
    if (layout.fraction == 0) return render.run(SetAlphaGenerator(0), matte);
    // The end covers the frame however it is turned, so that the shapes' soft edges leave no trace there; the
    // softness still blurs it as any other matte, so that the last frames of a wipe do not jump.
    const auto draw = [&](const Rect& area) {
        // With a scale of the user's own, even a complete pattern may leave part of the frame
        // bare, so it is still drawn as shapes.
        if (layout.fraction == 1 && render.checked(Autoscale))
            return render.runOver(area, SetAlphaGenerator(255), matte);
        ShapeListRenderer renderer(buildShapes(render, layout));
        render.runOver(area, renderer, matte);
    };
    // Without a blur no pixel depends on its neighbours, so the region asked for is enough.
    if (render.number(Softness) == 0) return draw(render.region());

    // The radius follows the resolution: a Softness of 30 gives 10 at a downsample of 1, and 5 at
    // 0.5.
    const float passRadius = render.number(Softness) * render.downsample() * oneThird;
    // The blur reads past the borders of the frame. Mirrored pixels there keep a matte that is
    // full at the border from fading.
    matte.setEdgeModes(EdgeMode::Reflect, EdgeMode::Reflect);
    // The blur also reads pixels outside the region, so the whole matte has to be there before it
    // runs.
    draw(matte.extent());
    render.run(BoxBlur<ChannelSet::Alpha>({passRadius, passRadius}), matte, matte);
}

class Q_WipeEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Wipe",
        .category = category::tools,
        .description =
            "Q_Wipe generates wipe patterns to transition between\n"
            "the source image and the underlying layers.\n"
            "\n"
            "Animate the Wipe parameter to change from one image\n"
            "to another.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        constexpr SliderRanges<float> scale{.slider = {-200, 200}, .valid = {-5000, 5000}};
        ParamList params(call);
        beginControls(params);
        // The items have to keep the order of WipeMode, because readLayout takes the choice as
        // that enum.
        params.addPopupParam("Mode", 8,
                             "Stripe Top to Bottom|Stripe Left to Right|Venetian Top to Bottom|Venetian Left to Right|"
                             "Snake Top to Bottom|Snake Left to Right|Clock|"
                             "Venetian Circle|Venetian Square|Venetian Fan|Venetian Grid|");
        params.addFixedSliderParam("Wipe", 50, {.slider = {0, 100}, .valid = {0, 100}});
        params.addAngleParam("Rotation", 0);
        params.addSliderParam("Number of Passes", 4, {.slider = {2, 100}, .valid = {2, 20000}}, ParamFlag::NotAnimated);
        params.addFixedSliderParam("Softness", 10, {.slider = {0, 20}, .valid = {0, 5000}});
        params.addFixedSliderParam("Uniformity", 50, {.slider = {0, 100}, .valid = {0, 100}});
        params.beginParamGroup("Scaling");
        params.addFixedSliderParam("Scale", 100, scale);
        params.addFixedSliderParam("X Scale", 100, scale, ParamFlag::Collapsed);
        params.addFixedSliderParam("Y Scale", 100, scale, ParamFlag::Collapsed);
        // While this is ticked, buildShapes puts the covering scale in place of the three scales
        // above.
        params.addCheckboxParam("", "Autoscale", true);
        params.endParamGroup("Scaling");
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    // Sets up both gizmos, whatever Autoscale says; render then shows one and hides the other.
    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        scene.centred().gizmo(scalingGizmo, {.rotation = Rotation, .scale = Scale, .scaleX = XScale, .scaleY = YScale});
        scene.centred().gizmo(turningGizmo, {.rotation = Rotation});
        scene.addSourceTab(SourceCrops);
        return scene.finish();
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops, CropPercent::WidthFirst);
        setViewerObjectVisible(call.in, scalingGizmo, !render.checked(Autoscale));
        setViewerObjectVisible(call.in, turningGizmo, render.checked(Autoscale));

        // The matte is drawn in the output itself, so it has to be complete, blur included, before
        // the copy below combines it with the source.
        drawMatte(render);
        render.runOver(render.output().extent(), ChannelCopyOperation(Channel::Alpha), source, render.output());
        return render.finish({{sourceTab, source}});
    }
};

}  // namespace
}  // namespace qv::wipe

QV_PLUGIN(qv::wipe::Q_WipeEffect)
