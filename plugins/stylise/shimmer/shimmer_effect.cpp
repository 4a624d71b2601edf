// Q_Shimmer: heat haze.
#include "plugins/common/filtering.h"
#include "plugins/common/groups.h"
#include "plugins/common/scene.h"
#include "plugins/stylise/shimmer/shimmer_operation.h"

namespace qv::shimmer {
namespace {

// Positions of the entries in `setupParams`, with group starts and ends counted: `Aspect` is 5,
// the start of "Movement" takes 6, and `Speed` is 7.
enum Param {
    Displacement = 3,
    Wavelength,
    Aspect,
    Speed = 7,
    Direction,
    Layers,
    Franticness,
    WaveCount,
    Filtering = 13,
    Matte = 15,
    MatteProcessingPopup,
    MatteChannelPopup,
    SourceCrops,
    MatteCrops = 28,
    ViewerControl = 39,
};

HazeSettings readHaze(const Render& render) {
    // As a float, 0.01 lies just below its true value, and the double factor preserves that: 200
    // waves give 19999.9996, cut to 19999. Pure float arithmetic would round to 20000. Lengths and
    // speeds stay in full resolution pixels because the generator applies `downsample` itself.
    return {.wavelength = render.number(Wavelength),
            .aspect = splitByAspect(1, render.percent(Aspect)),
            .layers = render.integer(Layers),
            // One short of a hundred for each, and every later octave's random numbers depend on that.
            .waveCount = toInt(render.integer(WaveCount) * 10000.0 * 0.01f),
            .speed = render.number(Speed),
            .angle = toRadians(render.number(Direction) - 90),
            .franticness = render.number(Franticness),
            .time = float(render.frameNumber()),
            .downsample = render.downsample()};
}

ShimmerSettings readSettings(const Render& render) {
    return {.haze = readHaze(render),
            .displacement = render.percent(Displacement),
            .filter = readFilterSettings(render, Filtering),
            .matteProcessing = render.popup<MatteProcessing>(MatteProcessingPopup)};
}

class Q_ShimmerEffect final : public Effect {
public:
    // `VariesWithTime` is needed because the frame number moves the haze even when no parameter is
    // animated.
    static constexpr EffectInfo info{
        .name = "Q_Shimmer",
        .category = category::effects,
        .outFlags = standardOutFlags | OutFlag::VariesWithTime,
        .description =
            "Q_Shimmer simulates the distortion of an image that is\n"
            "characteristic of viewing it through hot air.\n"
            "\n"
            "The Franticness parameter controls how fast the haze\n"
            "will boil. Use the optional second input as a matte to\n"
            "attenuate the effect.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops), edgeColourPair(MatteCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        using enum ParamFlag;
        ParamList params(call);
        beginControls(params);
        params.addFixedSliderParam("Displacement", 60, {.slider = {0, 200}, .valid = {0, 5000}});
        // Each layer halves this, and the octaves stop below 0.1 pixels. From 2 they run 2, 1,
        // 0.5, 0.25 and 0.125, so more than five layers add nothing. At 0 there are no octaves and
        // the picture is not displaced.
        params.addFixedSliderParam("Wavelength", 2, {.slider = {0.1f, 20}, .valid = {0, 5000}});
        params.addFixedSliderParam("Aspect", 0, {.slider = {-100, 100}, .valid = {-100, 100}}, Collapsed);

        params.beginParamGroup("Movement");
        params.addFixedSliderParam("Speed", 2, {.slider = {0, 100}, .valid = {-5000, 5000}});
        params.addAngleParam("Direction", 90, Collapsed);
        params.addSliderParam("Layers", 2, {.slider = {1, 8}, .valid = {1, 8}}, Collapsed | NotAnimated);
        params.addFixedSliderParam("Franticness", 1, {.slider = {0, 100}, .valid = {0, 5000}});
        // The count also decides how many random numbers the first octave uses up. Changing it
        // gives the later octaves other impulses, so an animated value would make the fine haze
        // jump.
        params.addSliderParam("Wave Count", 200, {.slider = {1, 1000}, .valid = {1, 5000}}, NotAnimated);
        params.endParamGroup("Movement");

        addWarpFilteringParams(params);
        params.addLayerParam("Matte");
        // "Undistorted" takes the matte at the pixel itself, while "Distorted" looks at it through
        // the haze first.
        params.addPopupParam("Matte Processing", 1, "Undistorted|Distorted|");
        addMatteChannelParam(params);
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        addCropsGroup(params, "Matte Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        scene.addSourceTab(SourceCrops);
        scene.addMatteTab(Matte, MatteCrops);
        return scene.finish();
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops);
        const Map8 matte = render.matte(Matte, MatteCrops);

        const Map8 strengths = render.convertMatte(matte, render.popup<MatteChannel>(MatteChannelPopup));
        // The strengths scale the displacement pixel by pixel: a grey of 51 has a colour sum of
        // 153, and 153 / 765 leaves a fifth of it.
        render.run(ShimmerOperation(readSettings(render), strengths), source, render.output());
        return render.finish({{sourceTab, source}, {Matte, matte}});
    }
};

}  // namespace
}  // namespace qv::shimmer

QV_PLUGIN(qv::shimmer::Q_ShimmerEffect)
