// Q_Affine: move, turn, scale, shear and tile.
#include "filters/matte_warp/warp_renderer.h"
#include "plugins/common/filtering.h"
#include "plugins/common/groups.h"
#include "plugins/common/scene.h"
#include "plugins/common/transform_params.h"
#include "plugins/tools/affine/affine_field.h"
#include "plugins/tools/affine/affine_renderer.h"

namespace qv::affine {
namespace {

// These are the indices of the controls, so they must follow the order in which `setupParams` adds
// them. The jumps make room for groups that take several: the source crops, for one, have 14 to
// 23.
enum Param {
    Position = 3,
    Rotation,
    Scale,
    XScale,
    YScale,
    XShear,
    YShear,
    Filtering,
    Matte = 12,
    MatteChannelPopup,
    SourceCrops,
    MatteCrops = 24,
    ViewerControl = 35,
};

// The caller chooses the aspect, because the two ways of rendering treat a very narrow ratio
// differently.
DeformationParams readTransform(const Render& render, float aspect) {
    const Vec2 centre = render.outputCentre();
    // Both scales are percentages, hence the factor of 0.0001: an X Scale of 100 with a Scale of
    // 50 gives 100 * 50 * 0.0001 = 0.5. The offset is counted from the centre of the output, so a
    // Position in the middle moves nothing.
    return {.centre = centre,
            .scale = Vec2{render.number(XScale), render.number(YScale)} * render.number(Scale) * 0.0001f,
            .shear = {shearOf(render.number(XShear)), shearOf(render.number(YShear))},
            .rotation = toRadians(render.number(Rotation)),
            .offset = render.point(Position) - centre,
            .aspect = aspect};
}

/// The single matrix takes the host's ratio as it is, however narrow; only one that is not above 0 would make it no
/// number, and that gets the floor the matte's warp has.
float evenAspect(const Render& render) {
    // A ratio that is not a number fails this comparison too and gets the replacement.
    const float aspect = render.hostPixelAspect();
    return aspect > 0 ? aspect : render.pixelAspect();
}

void transformEvenly(Render& render, const Map8& source) {
    // From the position itself: on the way through an offset from the centre it may lose its last bits.
    Matrix3 matrix;
    // The inverse is what the renderer needs, since it starts from a pixel of the output and looks
    // up the point of the source that belongs there.
    readTransform(render, evenAspect(render)).appendInverse(matrix, render.point(Position));
    render.run(AffineRenderer(matrix, readFilterSettings(render, Filtering)), source, render.output());
}

/// Once the warp has begun, the Viewer is shown as much as it gets done.
Render::Previews transformByMatte(Render& render, const Map8& source, const Map8& matte) {
    const FilteredSampler sampler = makeSampler(render, source, Filtering);
    const Map8 strengths = render.convertMatte(matte, render.popup<MatteChannel>(MatteChannelPopup));
    // Nothing has been drawn yet at this point, so there is no partial result worth showing.
    if (render.stopped()) return Render::Previews::OnSuccess;

    MatteAffineField field;
    field.transform = readTransform(render, render.pixelAspect());
    // The matrices, the full one and those for the partial strengths, are derived from
    // `transform`. A change to it has no effect until this call, which therefore comes after the
    // assignment and before the run.
    field.update();
    render.run(WarpRenderer(field), sampler, strengths, render.output());
    return Render::Previews::Always;
}

// `render` takes one of two paths: with a matte each pixel gets the transform for its own
// strength, and without one a single matrix serves the whole picture.
class Q_AffineEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Affine",
        .category = category::tools,
        .description =
            "Q_Affine translates, rotates, scales and shears the source\n"
            "image. The edge controls can then be used to repeat the\n"
            "pattern",
        .colourAlphaPairs = {edgeColourPair(SourceCrops), edgeColourPair(MatteCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        addTransformParams(params, {.position = 50, .scale = 50, .scaleSlider = 500});
        // X comes before Y, as in `Param`. The slider stops at 90 either way, but values up to
        // 5000 can be entered.
        for (const char* name : {"X Shear", "Y Shear"})
            params.addFixedSliderParam(name, 0, {.slider = {-90, 90}, .valid = {-5000, 5000}}, ParamFlag::Collapsed);
        // This group fills the indices from `Filtering` up to the one before `Matte`, 8 to 11.
        addWarpFilteringParams(params);
        params.addLayerParam("Matte");
        addMatteChannelParam(params);
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        addCropsGroup(params, "Matte Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        scene.floating().gizmo("xfm1", transformBinding(Position));
        scene.addSourceTab(SourceCrops);
        scene.addMatteTab(Matte, MatteCrops);
        return scene.finish();
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops, CropPercent::ShareFirst);
        const Map8 matte = render.matte(Matte, MatteCrops, CropPercent::ShareFirst);

        auto previews = Render::Previews::OnSuccess;
        // A matte layer that is not set, or has no pixels, means the full transform everywhere.
        if (matte.hasPixels())
            previews = transformByMatte(render, source, matte);
        else
            transformEvenly(render, source);
        return render.finish({{sourceTab, source}, {Matte, matte}}, previews);
    }
};

}  // namespace
}  // namespace qv::affine

QV_PLUGIN(qv::affine::Q_AffineEffect)
