// Q_Fisheye: a lens that magnifies or squeezes the picture inside an ellipse.
#include "plugins/common/ellipse_warp.h"
#include "plugins/common/lighting_group.h"
#include "plugins/warp/fisheye/fisheye_field.h"

namespace qv::fisheye {
namespace {

enum Param { Position = 3, Radius, Lens, Aspect, Rotation, Lighting };

constexpr EllipseWarp warp{Position, Radius, Aspect, Rotation, Lighting, "sun3"};

class Q_FisheyeEffect final : public Effect {
public:
    static constexpr EffectInfo info{
        .name = "Q_Fisheye",
        .category = category::warpers,
        .description =
            "Q_Fisheye is a distorting plug-in that creates a fish-eye\n"
            "lens effect.\n"
            "\n"
            "The Lens parameter controls the strength of the effect.\n"
            "Negative values squeeze the image instead of expanding\n"
            "it.",
        .colourAlphaPairs = {edgeColourPair(warp.sourceCrops()), edgeColourPair(warp.matteCrops())},
    };

    HostError setupParams(const HostCall& call) override {
        ParamList params(call);
        beginControls(params);
        params.addPointParam("Position", 50, 50);
        params.addFixedSliderParam("Radius", 250, {.slider = {0, 1000}, .valid = {0, 5000}});
        params.addFixedSliderParam("Lens", 100, {.slider = {-500, 500}, .valid = {-5000, 5000}});
        addEllipseShapeParams(params);
        addLightingGroup(params);
        return finishEllipseWarpParams(params, "Matte With");
    }

    Viewers buildViewer() override {
        Scene scene(warp.viewer());
        warp.addEllipseHandles(scene);
        return warp.finishScene(scene);
    }

    HostError render(const HostCall& call) override {
        Render render(call);
        const auto k = float(std::exp(-double(render.number(Lens)) / 100));
        return warp.render(render, FisheyeField(warp.readEllipse(render), k));
    }
};

}  // namespace
}  // namespace qv::fisheye

QV_PLUGIN(qv::fisheye::Q_FisheyeEffect)
