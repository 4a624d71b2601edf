// Q_Jumble: the frames of a clip in a random order.
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"
#include "plugins/stylise/jumble/jumble_timeline.h"

namespace qv::jumble {
namespace {

// SeekRange to Seed are 3 to 6, the order in which setupParams adds these controls. Values are
// read by number, so a control inserted or moved there must change here too.
enum Param { SeekRange = 3, FrameHold, HoldRandomness, Seed, ViewerControl = 8 };

JumbleSettings readSettings(const Render& render) {
    return {.seekRange = render.integer(SeekRange),
            .frameHold = render.integer(FrameHold),
            .holdRandomness = render.percent(HoldRandomness),
            .seed = render.integer(Seed)};
}

/// Without pixels when there is no frame to choose from.
Map8 checkOutJumbledFrame(Render& render) {
    const InData& in = render.call().in;
    // A zero step counts as no frames instead of being divided by. A totalTime of 100 at a step of
    // 4 gives 25 frames, numbered 0 to 24.
    const int frameCount = in.timeStep != 0 ? toInt(double(in.totalTime) / in.timeStep) : 0;
    if (frameCount < 1) return {};

    using Time = std::numeric_limits<std::int32_t>;
    const double frame = jumbledFrame(readSettings(render), render.frameNumber(), frameCount - 1, render.abortRecord());
    // The jumbled frame may lie past the clip's end, so the product is formed in double and
    // limited before it becomes an int. Frame 30 at a step of 4 asks for time 120.
    const int time = toInt(std::clamp<double>(frame * in.timeStep, Time::min(), Time::max()));
    return viewOf(render.checkout(inputParam, time).layer);
}

class Q_JumbleEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Jumble",
        .category = category::effects,
        .outFlags = standardOutFlags | OutFlag::ReadsOtherFrames | OutFlag::VariesWithTime,
        .description =
            "Q_Jumble randomly jumbles up the frames of a clip.\n"
            "\n"
            "An output frame is chosen from a specified range of\n"
            "frames around the current frame. The resulting number\n"
            "of frames is the same. Increasing the Seek Range will\n"
            "give a more chaotic result.",
    };

    HostError setupParams(const HostCall& call) override {
        constexpr SliderRanges<int> range{.slider = {0, 50}, .valid = {0, 5000}};
        ParamList params(call);
        beginControls(params);
        // Every render walks the segments from frame 0 with the settings it reads at its own time,
        // so animated values would cut the timeline differently from one frame to the next.
        params.addSliderParam("Seek Range", 13, range, ParamFlag::NotAnimated);
        // A hold of 0 can be chosen; segmentLength still makes each segment last at least 1 frame.
        params.addSliderParam("Frame Hold", 5, range, ParamFlag::NotAnimated);
        params.addFixedSliderParam("Hold Randomness", 0, {.slider = {0, 50}, .valid = {0, 5000}},
                                   ParamFlag::NotAnimated);
        params.addSliderParam("Seed", 1, range, ParamFlag::NotAnimated | ParamFlag::Collapsed);
        return finishWithViewer(params);
    }

    Viewers buildViewer() override {
        Scene scene(ViewerControl);
        scene.addSourceTab();
        return scene.finish();
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const Map8 current = viewOf(render.param(inputParam).layer);
        const Map8 jumbled = checkOutJumbledFrame(render);

        CopyOperation copy;
        copy.singleThread = true;  // one thread has copied a frame by the time others would have started
        // The current frame stands in when the clip has no frames or the jumbled time yields no
        // pixels.
        render.run(copy, jumbled.hasPixels() ? jumbled : current, render.output());
        return render.finish({{sourceTab, render.source()}});
    }
};

}  // namespace
}  // namespace qv::jumble

QV_PLUGIN(qv::jumble::Q_JumbleEffect)
