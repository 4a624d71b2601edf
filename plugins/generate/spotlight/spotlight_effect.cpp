// Q_Spotlight: the beam of one lamp in 3D space.
#include "plugins/common/filtering.h"
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"
#include "plugins/common/straight_colour.h"
#include "plugins/generate/spotlight/spotlight_generator.h"

namespace qv::spotlight {
namespace {

// Group marks take numbers too: the start of "Form" is 6 and its end 16, hence the jumps to
// ConeAngle and Filtering. The rest follows the order of the calls in setupParams, and the two
// must change together.
enum Param {
    Position = 3,
    Rotation,
    Elevation,
    ConeAngle = 7,
    Radius,
    Softness,
    FallOff,
    Intensity,
    BeamColour,
    CoronaColour,
    BackgroundColour,
    RemoveDisc,
    Filtering = 17,
    ProcessAlpha,
    Blending,
    ViewerControl = 26,
};

// The angles are turned to suit Lamp, where azimuth 0 points right and a positive elevation points
// down: Rotation 270 becomes an azimuth of -pi, and Elevation changes its sign. The cone angle is
// halved, so 15 degrees gives 7.5 on either side of the axis. Fall-off and Intensity merge into
// one strength: 50 and 250 give 0.5 * 2.5 = 1.25.
SpotlightSettings readSettings(const Render& render) {
    // Measured from the centre of the output, because LightCone has the eye at the origin, looking
    // along +z.
    return {.position = render.point(Position) - render.outputCentre(),
            .azimuth = pi / 2 - toRadians(render.number(Rotation)),
            .elevation = -toRadians(render.number(Elevation)),
            .halfAngle = toRadians(render.number(ConeAngle)) * 0.5f,
            .radius = render.number(Radius) * render.downsample(),
            .softness = fromPercent(render.number(Softness) * 0.1f + 90),
            .strength = (1 - render.percent(FallOff)) * render.percent(Intensity),
            .showsDisc = !render.checked(RemoveDisc),
            .filtering = readFiltering(render, Filtering),
            .straightColour = deliversOwnAlpha(render, ProcessAlpha, Blending)};
}

class Q_SpotlightEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Spotlight",
        .category = category::generators,
        .description =
            "Q_Spotlight draws a single spotlight in 3D space.\n"
            "\n"
            "The position of the light source can be animated\n"
            "and the beam can be rotated in all directions. The\n"
            "beam can either be composited over the underlying\n"
            "layers, blended with its source image or used to\n"
            "generate a new image.",
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        params.addPointParam("Position", 50, 50);
        params.addAngleParam("Rotation", 270);
        params.addAngleParam("Elevation", 0);
        params.beginParamGroup("Form");
        // The limits keep the half angle between 0.25 and 89.75 degrees. LightCone divides by its
        // tangent and by one minus its cosine, which are both 0 at 0 degrees, and the tangent has
        // no bound towards 90.
        params.addFixedSliderParam("Cone Angle", 15, {.slider = {1, 90}, .valid = {0.5f, 179.5f}});
        // The lower limit stays above 0, since a lamp without width would have its apex in the
        // disc, and LightCone divides by the distance between them.
        params.addFixedSliderParam("Radius", 10, {.slider = {0.01f, 50}, .valid = {0.01f, 5000}});
        // A tenth of this is added to 90 percent: 0 gives 0.9, 50 gives 0.95, 100 gives 1 and -500
        // gives 0.4. The upper limit matters, because the curve in LightCone::fade reaches 0 at 1
        // and rises again beyond it.
        params.addFixedSliderParam("Softness", 50, {.slider = {0, 100}, .valid = {-500, 100}});
        params.addFixedSliderParam("Fall-off", 50, {.slider = {0, 100}, .valid = {0, 100}});
        params.addFixedSliderParam("Intensity", 250, {.slider = {0, 1000}, .valid = {0, 5000}});
        params.addColourParam("Beam Colour", {.alpha = 255, .red = 255, .green = 255});
        params.addColourParam("Corona Colour", {.alpha = 255, .red = 255, .green = 178});
        params.addColourParam("Background Colour", {.alpha = 255});
        // Ticking the box removes the disc, so readSettings inverts it into showsDisc.
        params.addCheckboxParam("", "Remove Light Emitting Disc", false);
        params.endParamGroup("Form");
        addFilteringParam(params);
        addProcessAlphaParam(params, AlphaMode::Yes);
        addBlendingGroup(params, {.offersComposite = true});
        return finishWithViewer(params);
    }

    // The handles are tied to their controls by the numbers in Param, so they depend on that order
    // as well.
    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        const Place lamp = scene.floating().gizmo("xfm1", {.position = Position});
        lamp.beam("beam2", {.rotation = Rotation, .elevation = Elevation});
        scene.addSourceTab();
        return scene.finish();
    }

    // The colours are set before the run that uses them. Blending needs the finished beam, and
    // processAlpha comes after it to work on the blended picture.
    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source();

        SpotlightGenerator spotlight(readSettings(render));
        spotlight.setBeamColour(render.colour(BeamColour));
        spotlight.setCoronaColour(render.colour(CoronaColour));
        spotlight.setBackgroundColour(render.colour(BackgroundColour));
        render.run(spotlight, render.output());
        render.blend(Blending, source);
        render.processAlpha(ProcessAlpha, source);
        return render.finish({{sourceTab, source}});
    }
};

}  // namespace
}  // namespace qv::spotlight

QV_PLUGIN(qv::spotlight::Q_SpotlightEffect)
