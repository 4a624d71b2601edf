// Q_Ripple: the ring of waves around a droplet that has fallen into a liquid.
#include "plugins/common/ellipse_warp.h"
#include "plugins/common/lighting_group.h"
#include "plugins/warp/ripple/ripple_field.h"

namespace qv::ripple {
namespace {

enum Param { Position = 3, Radius, Amount, Wavelength, NumberOfWaves, Aspect, Rotation, Mode, ShiftAngle, Lighting };

constexpr EllipseWarp warp{Position, Radius, Aspect, Rotation, Lighting, "sun4"};

Wave readWave(const Render& render) {
    const double shiftAngle = toTurnRadians(render.number(ShiftAngle));
    return {.mode = render.popup<RippleMode>(Mode),
            .shift = Vec2::fromAngle(shiftAngle),
            .wavelength = render.number(Wavelength) * render.downsample(),
            .amount = render.number(Amount) * render.downsample()};
}

class Q_RippleEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Ripple",
        .category = category::warpers,
        .outFlags = standardOutFlags | OutFlag::VariesWithTime,
        .description =
            "Q_Ripple is a distorting plug-in that creates a ring\n"
            "of waves simulating the effect of a droplet of water\n"
            "splashing into a fluid.",
        .colourAlphaPairs = {edgeColourPair(warp.sourceCrops()), edgeColourPair(warp.matteCrops())},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        params.addPointParam("Position", 50, 50);
        params.addFixedSliderParam("Radius", 100, {.slider = {0, 500}, .valid = {0, 5000}});
        params.addFixedSliderParam("Amount", 20, {.slider = {-200, 200}, .valid = {-5000, 5000}});
        params.addFixedSliderParam("Wavelength", 25, {.slider = {0, 200}, .valid = {0, 5000}});
        params.addFixedSliderParam("Number of Waves", 3, {.slider = {0, 50}, .valid = {0, 5000}});
        addEllipseShapeParams(params);
        params.addPopupParam("Mode", 2, "Squeeze|Shift|Zig Zag|");
        params.addAngleParam("Shift Angle", 5, ParamFlag::Collapsed);
        addLightingGroup(params, ParamFlag::Collapsed);
        return finishEllipseWarpParams(params, "Matte Channel");
    }

    Viewers buildViewer() override {
        Scene scene(warp.viewer());
        warp.addEllipseHandles(scene).wave("wave3", {.amplitude = Amount, .period = Wavelength});
        return warp.finishScene(scene);
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const float ringWidth = render.number(NumberOfWaves) * render.number(Wavelength) * render.downsample();
        return warp.render(render, RingWaveField(warp.readEllipse(render), readWave(render), ringWidth));
    }
};

}  // namespace
}  // namespace qv::ripple

QV_PLUGIN(qv::ripple::Q_RippleEffect)
