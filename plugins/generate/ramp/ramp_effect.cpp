// Q_Ramp: colour gradients.
#include "host/previews.h"
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"
#include "plugins/generate/ramp/gradient_param.h"
#include "plugins/generate/ramp/polygon_handle.h"
#include "plugins/generate/ramp/ramp_generators.h"
#include "plugins/generate/ramp/ramp_picker.h"

namespace qv::ramp {
namespace {

// These numbers are how the rest of the file reads parameters and binds viewer controls. They run
// in the order in which `setupParams` adds the parameters, so one inserted there needs the same
// place here, and the explicit 23 and 34 have to move with it.
enum Param {
    Type = 3,
    Gradient,
    Smooth,
    Cyclical,
    CyclicShift,
    Copies,
    Dithered,
    Start,
    Stop,
    Radius,
    Aspect,
    Sides,
    Rotation,
    ProcessAlpha,
    Blending,
    SourceCrops = 23,
    ViewerControl = 34,
};

// Keeps the order of the popup's entries in `setupParams`, because `popup<GradientType>` turns the
// user's choice straight into one of these.
enum class GradientType { Directional, Circular, Radial, Polygonal };

// The default keys: the two ends take the ramp's own end slots and the other four go in slots 2 to
// 5. Neighbours are 0.2 apart and blend in between, so at 0.3 the second component is 0.75,
// halfway from 0.5 to 1.
ColourKeyData rainbow() {
    ColourKeyData keys;
    setGradientKey(keys, ColourRamp::startSlot, 0, {1, 0, 0, 1});
    setGradientKey(keys, 2, 0.2f, {1, 0.5f, 0, 1});
    setGradientKey(keys, 3, 0.4f, {1, 1, 0, 1});
    setGradientKey(keys, 4, 0.6f, {0, 1, 0, 1});
    setGradientKey(keys, 5, 0.8f, {0, 0, 1, 1});
    setGradientKey(keys, ColourRamp::endSlot, 1, {1, 0, 1, 1});
    return keys;
}

ColourRamp readRamp(Render& render) {
    ColourRamp ramp;
    // A ramp that cannot be loaded ends the render with the host's error.
    if (const HostError error = loadRampParam(render.call(), Gradient, ramp); failed(error))
        render.abortRecord().stopWith(error);
    // Smoothing and cycling are checkboxes outside the key data, so they are set after the load.
    // The first eases the blend within a segment; the second makes positions beyond the ends wrap
    // round instead of holding the end colour.
    ramp.smooth = render.checked(Smooth);
    ramp.setCyclic(render.checked(Cyclical));
    return ramp;
}

// The generators copy the settings, but those hold only a pointer to the ramp, so `ramp` has to
// outlive the run.
void drawGradient(Render& render) {
    const ColourRamp ramp = readRamp(render);
    // The shift turns from per cent into copies and changes sign, because the shader adds it to
    // the position. With one copy, a shift of 25 becomes -0.25: the pixel at 0.5 shows the colour
    // of 0.25, so the pattern moves towards higher positions.
    const RampSettings settings{.ramp = &ramp,
                                .dithered = render.checked(Dithered),
                                .shift = -render.number(CyclicShift) / 100,
                                .copies = std::max(render.integer(Copies), 1)};
    // `Start` doubles as the centre of the three round types. The radius is a plain number, so it
    // is scaled by the downsampling here to match the pixels of a reduced frame.
    RampEllipse ellipse{
        .centre = render.point(Start),
        .radii = splitByAspect(render.number(Radius), render.number(Aspect) / 100) * render.downsample(),
        .rotation = toRadians(render.number(Rotation))};

    // Directional needs just the two points and ignores the ellipse. Circular is handled by the
    // default case.
    switch (render.popup<GradientType>(Type)) {
        case GradientType::Directional:
            return render.run(DirectionalRamp(settings, render.point(Start), render.point(Stop)), render.output());
        case GradientType::Radial: return render.run(RadialRamp(settings, ellipse), render.output());
        case GradientType::Polygonal:
            // The 1.0 makes the last multiplication a double one, rounded to float at the end.
            // `toRadians` could differ in the last bit.
            ellipse.rotation = float(render.number(Rotation) * pi * (1.0 / 180));  // saved projects have this rounding
            return render.run(PolygonalRamp(settings, ellipse, render.integer(Sides)), render.output());
        default: return render.run(CircularRamp(settings, ellipse), render.output());
    }
}

/// The circle and the polygon come and go with their gizmos.
void showHandlesOf(GradientType type, const InData& in) {
    using enum GradientType;
    // The names must match those that `buildViewer` gives its gizmos. Directional owns two, one
    // for each end of its line.
    constexpr std::pair<const char*, GradientType> gizmos[] = {
        {"xfm1", Directional}, {"xfm2", Directional}, {"xfm3", Circular}, {"xfm5", Radial}, {"xfm6", Polygonal}};
    // Each gizmo is set either way, so a change of type also hides the handles of the type before.
    for (const auto& [name, owner] : gizmos) setViewerObjectVisible(in, name, owner == type);
}

// Keeps no state between calls: setup, viewer and render agree only through the `Param` numbers
// and the gizmo names.
class Q_RampEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Ramp",
        .category = category::generators,
        .description =
            "Q_Ramp creates colour gradient backgrounds.\n"
            "\n"
            "Gradients are often used as mattes to control other\n"
            "effects. The result of Q_Ramp can either be composited\n"
            "over the underlying layers, blended with its source\n"
            "image or used to generate a new image or matte.\n"
            "Directional, Circular, Radial and Polygonal grads can\n"
            "be created.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        constexpr ParamFlag collapsed = ParamFlag::Collapsed;
        ParamList params(call);
        beginControls(params);
        params.addPopupParam("Gradient Type", 2, "Directional|Circular|Radial|Polygonal|");
        addGradientParam(params, call.in, "Gradient", 252, 217, rainbow());
        params.addCheckboxParam("", "Smooth Gradient", true);
        params.addCheckboxParam("", "Cyclical Gradient", false);
        // The valid range is wider than the slider, so a typed value can shift by up to 50 copies.
        // On a cyclic ramp, a whole multiple of 100 leaves the picture as it was.
        params.addFixedSliderParam("Cyclic Shift", 0, {.slider = {-100, 100}, .valid = {-5000, 5000}}, collapsed);
        params.addSliderParam("Copies", 1, {.slider = {1, 10}, .valid = {1, 5000}}, collapsed);
        params.addCheckboxParam("", "Dithered", true);
        params.addPointParam("Start", 40, 50);
        params.addPointParam("Stop", 80, 50);
        params.addFixedSliderParam("Radius", 250, {.slider = {0, 500}, .valid = {-5000, 5000}});
        params.addFixedSliderParam("Aspect", 0, {.slider = {-100, 100}, .valid = {-100, 100}}, collapsed);
        // The limits equal `fewestSides` and `mostSides` of `RampPolygon`, which clamps to them
        // again before it fills its fixed array of edges.
        params.addSliderParam("Number of Sides", 5, {.slider = {3, 12}, .valid = {3, 12}}, collapsed);
        params.addAngleParam("Rotation", 0, collapsed);
        addProcessAlphaParam(params);
        addBlendingGroup(params, {.offersComposite = true});
        addCropsGroup(params, "Source Crops", EdgeMode::Wrap);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        // One binding serves all three round gizmos, so the centre and the rotation carry over
        // when the type changes.
        constexpr TransformBinding centre{.position = Start, .rotation = Rotation};
        Scene scene(ViewerControl);
        const Place picture = scene.floating();
        picture.labelledGizmo("xfm1", "Start", {.position = Start});
        picture.labelledGizmo("xfm2", "Stop", {.position = Stop});
        picture.gizmo("xfm3", centre).circle("circle4", {.radius = Radius, .aspect = Aspect});
        picture.gizmo("xfm5", centre);
        // The outline has a flat bottom and the gradient a flat top.
        const Place upsideDown = picture.gizmo("xfm6", centre).turned("xfm7", 180);
        upsideDown.add<PolygonControl>("poly8", PolygonBinding{.radius = Radius, .aspect = Aspect, .sides = Sides});
        scene.addSourceTab(SourceCrops);

        // The ramp editor is a second viewer, on the gradient parameter itself. `RampPicker` gets
        // the same number, since it loads and stores the keys through it.
        auto editor = std::make_unique<Viewer>(Gradient, Viewer::Style::Bare);
        editor->addFixedControl(std::make_unique<RampPicker>(Gradient, ColourPicker::AlphaSlider::With));
        return scene.finish(std::move(editor));
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        // The source is taken first because the blend, the alpha step and the viewer's source tab
        // all use it.
        const Map8 source = render.source(SourceCrops, CropPercent::ShareFirst);
        showHandlesOf(render.popup<GradientType>(Type), call.in);

        // The order matters: the gradient is drawn into the output, the blend then combines that
        // with the source, and the alpha step works on the blended result.
        drawGradient(render);
        render.blend(Blending, source);
        render.processAlpha(ProcessAlpha, source);
        return render.finish({{sourceTab, source}});
    }
};

}  // namespace
}  // namespace qv::ramp

QV_PLUGIN(qv::ramp::Q_RampEffect)
