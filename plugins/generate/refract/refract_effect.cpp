// Q_Refract: the light that rippling water throws onto the floor below it.
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"
#include "plugins/common/straight_colour.h"
#include "plugins/generate/refract/refract_generator.h"

namespace qv::refract {
namespace {

// The numbers run in the order in which setupParams adds the controls: Size is 3, each colour
// takes two numbers, and so Blending comes to 15. A control added or moved there must be added or
// moved here as well, or readSettings and render would read the wrong one.
enum Param {
    Size = 3,
    Fractals,
    Brightness,
    Focus,
    Seed,
    Speed,
    Samples,
    Foreground,
    ForegroundAlpha,
    Background,
    BackgroundAlpha,
    ProcessAlpha,
    Blending,
    ViewerControl = 22,
};

// The drift is the frame number times the current Speed, not a sum over earlier frames, so a frame
// can be rendered without the ones before it: frame 50 at Speed 2 gives 100, and frame 0 gives
// none.
RefractSettings readSettings(const Render& render) {
    // The Size control admits 0, but a radius under one pixel ends the loop in WaterSurface::start
    // before a splat is drawn. Held to 1, the first octave is still drawn at full resolution.
    return {.surface = {.size = std::max(render.number(Size), 1.0f),
                        .octaves = render.integer(Fractals),
                        .amplitude = render.number(Focus) * 15,
                        .drift = float(render.frameNumber()) * render.number(Speed),
                        .scale = render.downsample(),
                        .seed = std::uint32_t(render.integer(Seed))},
            .samples = render.integer(Samples),
            .brightness = render.percent(Brightness),
            .straightColour = deliversOwnAlpha(render, ProcessAlpha, Blending)};
}

class Q_RefractEffect final : public Effect {
public:
    // VariesWithTime is needed because the drift comes from the frame number: the picture changes
    // even while every control stands still.
    static constexpr EffectInfo info{
        .name = "Q_Refract",
        .category = category::generators,
        .outFlags = standardOutFlags | OutFlag::VariesWithTime,
        .description =
            "Q_Refract simulates the patterns created when light rays\n"
            "are reflected or refracted by a curved surface. Caustics\n"
            "can often be seen at the bottom of a swimming pool in\n"
            "bright sunlight or on objects viewed underwater.",
        .colourAlphaPairs = {{{Background, BackgroundAlpha}, {Foreground, ForegroundAlpha}}},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        params.addFixedSliderParam("Size", 30, {.slider = {1, 100}, .valid = {0, 5000}});
        params.addSliderParam("Fractals", 3, {.slider = {1, 10}, .valid = {1, 5000}});
        params.addFixedSliderParam("Brightness", 5, {.slider = {0, 20}, .valid = {0, 5000}});
        params.addFixedSliderParam("Focus", 100, {.slider = {0, 500}, .valid = {0, 5000}});
        params.addSliderParam("Seed", 1, {.slider = {0, 100}, .valid = {0, 5000}}, ParamFlag::Collapsed);
        params.addFixedSliderParam("Speed", 1, {.slider = {-10, 10}, .valid = {-5000, 5000}});
        // Samples counts rays along one side of a pixel, so the work grows with its square: 2
        // means 4 rays for each pixel, 8 means 64.
        params.addSliderParam("Samples", 2, {.slider = {1, 8}, .valid = {1, 8}}, ParamFlag::Collapsed);
        addColourWithAlpha(params, "Foreground Colour", "Foreground Colour Alpha",
                           {.alpha = 255, .red = 255, .green = 255, .blue = 255});
        addColourWithAlpha(params, "Background Colour", "Background Colour Alpha",
                           {.alpha = 0, .red = 112, .green = 173, .blue = 255});
        addProcessAlphaParam(params);
        addBlendingGroup(params, {.offersComposite = true});
        return finishWithViewer(params);
    }

    Viewers buildViewer() override { return Scene(ViewerControl).finish(); }

    // Both colours must be set before the generator runs, since it reads them while it draws.
    // Blending then works on the finished caustics, and the alpha is processed last, on the
    // blended result. The straightColour setting is worked out from the same two controls as these
    // last steps, so a change to one side has to be matched on the other.
    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source();

        RefractGenerator caustics(readSettings(render));
        caustics.setForegroundColour(render.colour(Foreground));
        caustics.setBackgroundColour(render.colour(Background));
        render.run(caustics, render.output());
        render.blend(Blending, source);
        render.processAlpha(ProcessAlpha, source);
        return render.finish({{sourceTab, source}});
    }
};

}  // namespace
}  // namespace qv::refract

QV_PLUGIN(qv::refract::Q_RefractEffect)
