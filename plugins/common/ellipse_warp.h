// What the warps inside an ellipse share: all parameters from "Lighting" on, the scene and the render.
#pragma once

#include "plugins/common/ellipse_field.h"
#include "plugins/common/groups.h"
#include "plugins/common/render.h"
#include "plugins/common/scene.h"

namespace qv {

/// Where such an effect has its parameters, and how it names its light's handle.
struct EllipseWarp {
    int position, radius, aspect, rotation;
    /// The others follow this group.
    int lighting;
    const char* lightHandle;

    constexpr int filtering() const { return lighting + 8; }
    constexpr int matte() const { return lighting + 10; }
    constexpr int matteChannel() const { return lighting + 11; }
    constexpr int sourceCrops() const { return lighting + 12; }
    constexpr int matteCrops() const { return lighting + 22; }
    constexpr int viewer() const { return lighting + 33; }

    /// The gizmo with the ellipse's circle in it. Returns its inside, for further handles.
    Place addEllipseHandles(Scene& scene) const;
    /// Adds the light's handle and the tabs.
    [[nodiscard]] Viewers finishScene(Scene& scene) const;

    Ellipse readEllipse(const Render& render) const;
    /// The whole of a render, given the effect's field.
    HostError render(Render& render, EllipseField&& field) const;
};

/// "Aspect" and "Rotation".
void addEllipseShapeParams(ParamList& params);

/// Everything that follows the "Lighting" group.
[[nodiscard]] HostError finishEllipseWarpParams(ParamList& params, const char* matteChannelName);

}  // namespace qv
