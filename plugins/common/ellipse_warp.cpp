/*
 * Supplies the common body of the warps that act inside an ellipse: their trailing parameters,
 * their viewer handles and their render. Parameters are read back by offsets from the "Lighting"
 * group, so the order in which they are added is part of the contract. A render reads source,
 * matte and light, fits the field to the output, and then draws through a filtered sampler with
 * the matte as strengths.
 */
#include "plugins/common/ellipse_warp.h"

#include "filters/matte_warp/warp_renderer.h"
#include "host/previews.h"
#include "plugins/common/filtering.h"
#include "plugins/common/lighting_group.h"

namespace qv {

void addEllipseShapeParams(ParamList& params) {
    params.addFixedSliderParam("Aspect", 0, {.slider = {-100, 100}, .valid = {-100, 100}}, ParamFlag::Collapsed);
    params.addAngleParam("Rotation", 0, ParamFlag::Collapsed);
}

// Must follow `addLightingGroup` directly, as the offsets in `EllipseWarp` count on it. That group
// takes 0 to 7 with its end, filtering 8 and 9, the matte 10 and 11, the two crops groups 12 to 21
// and 22 to 31, and the end of "Controls" 32, so the viewer is at 33.
HostError finishEllipseWarpParams(ParamList& params, const char* matteChannelName) {
    addWarpFilteringParams(params);
    params.addLayerParam("Matte");
    addMatteChannelParam(params, matteChannelName);
    addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
    addCropsGroup(params, "Matte Crops", EdgeMode::Reflect);
    return finishWithViewer(params);
}

Place EllipseWarp::addEllipseHandles(Scene& scene) const {
    const Place inside = scene.floating().gizmo("xfm1", {.position = position, .rotation = rotation});
    inside.circle("circle2", {.radius = radius, .aspect = aspect});
    return inside;
}

Viewers EllipseWarp::finishScene(Scene& scene) const {
    scene.centred().sun(lightHandle,
                        {.azimuth = lighting + lighting::Direction, .elevation = lighting + lighting::Elevation});
    scene.addSourceTab(sourceCrops());
    scene.addMatteTab(matte(), matteCrops());
    return scene.finish();
}

Ellipse EllipseWarp::readEllipse(const Render& render) const {
    // Radius 200 at half resolution with Aspect -25 gives radii of {75, 100}.
    return {.centre = render.point(position),
            .radii = splitByAspect(render.number(radius) * render.downsample(), render.number(aspect) / 100),
            .angle = toTurnRadians(render.number(rotation))};
}

HostError EllipseWarp::render(Render& render, EllipseField&& field) const {
    const Map8 source = render.source(sourceCrops());
    const Map8 matteLayer = render.matte(matte(), matteCrops());
    const std::optional<LightingParams> light = readLighting(render, lighting);
    // The light's handle shows only while the "Lighting" checkbox is on.
    setViewerObjectVisible(render.call().in, lightHandle, light.has_value());

    field.width = render.output().width();
    field.height = render.output().height();
    field.pixelAspect = render.pixelAspect();
    // Builds the matrix from `pixelAspect`, so it has to come after the assignments above and
    // before the run.
    field.update();

    const FilteredSampler sampler = makeSampler(render, source, filtering(), SharpnessPercent::Divided);
    const Map8 strengths = render.convertMatte(matteLayer, render.popup<MatteChannel>(matteChannel()));
    // Once the warp has begun, the Viewer gets whatever there is of it.
    const auto previews = render.stopped() ? Render::Previews::OnSuccess : Render::Previews::Always;
    // `previews` was settled before this call on purpose: a render that had already stopped shows
    // none, while one that stops from here on still does.
    render.run(WarpRenderer(field, light), sampler, strengths, render.output());
    return render.finish({{sourceTab, source}, {matte(), matteLayer}}, previews);
}

}  // namespace qv
