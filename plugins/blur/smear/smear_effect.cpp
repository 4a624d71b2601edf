// Q_Smear: a blur along a direction, or along the motion of a tracked point.
#include "filters/matte_warp/directional_blur.h"
#include "host/previews.h"
#include "plugins/blur/smear/matte_line_blur.h"
#include "plugins/common/filtering.h"
#include "plugins/common/groups.h"
#include "plugins/common/scene.h"

namespace qv::smear {
namespace {

// The numbers are positions in the list that `setupParams` builds, so the two must change
// together. The start and end of a group take a number each: after `Mode` at 3 the group starts at
// 4, `Rotation` to `Bias` take 5 to 7, the end is 8, the next group starts at 9 and `Position`
// gets 10.
enum Param {
    Mode = 3,
    Rotation = 5,
    Length,
    Bias,
    Position = 10,
    Scale,
    Filtering = 13,
    Matte,
    MatteChannelParam,
    ProcessAlpha,
    Blending,
    SourceCrops = 23,
    MatteCrops = 33,
    ViewerControl = 44,
};

// In the order of the entries in the "Mode" popup.
enum class SmearMode { Directional, Track };

// The direction set by the sliders. Length is scaled by the downsampling first, and both the
// vector and the bias are derived from the scaled value.
Direction chosenDirection(const Render& render) {
    constexpr float shortest = 0.01f;
    float length = render.number(Length) * render.downsample();
    // Keeps the sign while holding the length away from zero, so the vector still points
    // somewhere: 0 becomes 0.01 and -0.004 becomes -0.01.
    if (std::abs(length) < shortest) length = length < 0 ? -shortest : shortest;

    // Rotation 45 gives an angle of -135 degrees, and length 50 at full resolution gives a factor
    // of 25.
    const Vec2 vector = Vec2::fromAngle(toRadians(-(render.number(Rotation) + 90))) * length * 0.5f;
    // The bias is a percentage of half the length: with bias 100 and length 50, `fromPercent` gets
    // 2500.
    Direction direction{.lineOffset = -fromPercent(render.number(Bias) * 0.5f * length)};
    direction.set(vector.x, vector.y);
    return direction;
}

/// From where the point is to where it was a frame ago.
Direction trackedDirection(Render& render) {
    // Host time counts in steps, so with a step of 1001, frame 10 looks back to 9009. At frame 0
    // the time is negative.
    const int previousTime = toInt(render.call().in.timeStep * (render.frameNumber() - 1));
    const Vec2 motion = pointOf(render.checkout(Position, previousTime)) - render.point(Position);
    const Vec2 percents = motion * render.number(Scale) * render.downsample();

    Direction direction;
    // The y part changes sign here, and `MatteLineBlur` negates `dy` again when it builds its
    // segments. Bias plays no part in this mode, so `lineOffset` keeps its default.
    direction.set(fromPercent(percents.x), -fromPercent(percents.y));
    return direction;
}

// The names must match those given in `buildViewer`. Each mode shows its own handles and hides the
// other's.
void showHandles(const InData& in, SmearMode mode) {
    for (const char* name : {"xfm1", "xfm2", "arrow3"})
        setViewerObjectVisible(in, name, mode == SmearMode::Directional);
    for (const char* name : {"xfm4", "circle5"}) setViewerObjectVisible(in, name, mode == SmearMode::Track);
}

// Holds no state of its own: each render reads its settings afresh from the call.
class Q_SmearEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Smear",
        .category = category::blurs,
        .description =
            "Q_Smear smears an image in a given direction.\n"
            "\n"
            "Use the Rotation and Length parameters to control\n"
            "the blur, or plot Track points and use them to set\n"
            "the strength and direction of blur automatically.",
        .colourAlphaPairs = {edgeColourPair(SourceCrops), edgeColourPair(MatteCrops)},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        params.addPopupParam("Mode", 1, "Directional Blur|Track Blur|");

        params.beginParamGroup("Directional Blur");
        params.addAngleParam("Rotation", 45);
        params.addFixedSliderParam("Length", 50, {.slider = {0, 500}, .valid = {-5000, 5000}});
        params.addFixedSliderParam("Bias", 0, {.slider = {-100, 100}, .valid = {-5000, 5000}});
        params.endParamGroup("Directional Blur");

        params.beginParamGroup("Track Blur");
        params.addPointParam("Position", 50, 50);
        params.addFixedSliderParam("Scale", 100, {.slider = {0, 200}, .valid = {-5000, 5000}});
        params.endParamGroup("Track Blur");

        addTwoLevelFilteringParam(params);
        params.addLayerParam("Matte");
        addMatteChannelParam(params);
        addProcessAlphaParam(params);
        addBlendingGroup(params);
        addCropsGroup(params, "Source Crops", EdgeMode::Reflect);
        addCropsGroup(params, "Matte Crops", EdgeMode::Reflect);
        return finishWithViewer(params);
    }

    // The centred handles drive the directional parameters and the floating ones the tracked
    // point, with the circle's radius tied to `Scale`.
    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        scene.centred()
            .gizmo("xfm1", {.rotation = Rotation})
            .turned("xfm2", 90)
            .arrow("arrow3", {.length = Length, .bias = Bias});
        scene.floating().gizmo("xfm4", {.position = Position}).circle("circle5", {.radius = Scale});
        scene.addSourceTab(SourceCrops);
        scene.addMatteTab(Matte, MatteCrops);
        return scene.finish();
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 source = render.source(SourceCrops, CropPercent::AsFactor);
        const Map8 matte = render.matte(Matte, MatteCrops, CropPercent::AsFactor);
        const auto mode = render.popup<SmearMode>(Mode);
        showHandles(call.in, mode);

        Direction direction = mode == SmearMode::Track ? trackedDirection(render) : chosenDirection(render);
        // Set last, as neither of the functions above fills it in. With it, `MatteLineBlur`
        // averages a second segment beside the first.
        direction.filtered = readTwoLevelFiltering(render, Filtering) == FilterLevel::High;
        if (matte.hasPixels()) {
            // The chosen channel becomes the length map: `MatteLineBlur` takes the mean of a
            // pixel's colours as its level, so 255 gives the whole direction and 0 leaves the
            // pixel as it is.
            const Map8 lengths = render.convertMatte(matte, render.popup<MatteChannel>(MatteChannelParam));
            render.run(MatteLineBlur(direction), source, lengths, render.output());
        } else {
            // Without a matte, one direction serves the whole image.
            render.run(DirectionalBoxBlur(direction), source, render.output());
        }
        // Blending comes before the alpha step, and both are given the unblurred source.
        render.blend(Blending, source);
        render.processAlpha(ProcessAlpha, source);
        // The previews get the matte as it was read, not the converted `lengths`.
        return render.finish({{sourceTab, source}, {Matte, matte}});
    }
};

}  // namespace
}  // namespace qv::smear

QV_PLUGIN(qv::smear::Q_SmearEffect)
