/*
 * Makes an effect's on-screen controls and hands them to its Viewer. The Place methods go through
 * `add`, which builds a control, and `adopt`, which gives the Viewer ownership and files the
 * control under this Place's group. Those that return a Place wrap the new control's own group, so
 * handles can be nested in frames. The Scene methods work on the Viewer directly and bind each tab
 * to a layer parameter's index.
 */
#include "plugins/common/scene.h"

#include "plugins/common/groups.h"

namespace qv {

// After the move `control` is empty, so the name is read through the returned reference. A nested
// group has a parent and gets no tab entry of its own.
ParamControl& Place::adopt(std::unique_ptr<ParamControl> control) const {
    ParamControl& added = viewer_.addControl(std::move(control), group_);
    if (!group_.parent()) viewer_.addTabEntry(Viewer::outputTabName, added.widget()->name(), added);
    return added;
}

Place Place::gizmo(std::string_view name, const TransformBinding& params) const {
    return {viewer_, add<TransformControl>(name, params).group()};
}

Place Place::labelledGizmo(std::string_view name, std::string_view label, const TransformBinding& params) const {
    const Place inside = gizmo(name, params);
    inside.group_.setName(label);
    inside.group_.drawsName = true;
    return inside;
}

Place Place::turned(std::string_view name, float degrees) const {
    ObjectGroup& group = add<TransformControl>(name, TransformBinding{}, GizmoPart::Rotate).group();
    group.showsGizmo = false;
    // The binding above names no parameters; the frame's angle comes from this call instead.
    group.setTransform({.rotation = degrees});
    return {viewer_, group};
}

Place Place::carriedBy(std::string_view name, const TransformBinding& params) const {
    ObjectGroup& group = add<TransformControl>(name, params).group();
    group.showsGizmo = false;
    return {viewer_, group};
}

/// Seen from the side, the dial's ring tips the beam up and down, and its bar swings it round.
void Place::beam(std::string_view name, const BeamBinding& params) const {
    add<LightDirectionControl>(name, LightBinding{.azimuth = params.elevation, .elevation = params.rotation},
                               LightDirectionControl::Style::Beam);
}

void Scene::addSourceTab() { viewer_->addTabButton("Source", inputParam); }

void Scene::addSourceTab(int cropsGroup) {
    // The lines and the button are joined by the tab name, so both must say "Source".
    addCropLines("Source", "SourceCrops", inputParam, cropsGroup);
    addSourceTab();
}

void Scene::addMatteTab(int layerParam, int cropsGroup) {
    addCropLines("Matte", "MatteCrops", layerParam, cropsGroup);
    viewer_->addTabButton("Matte", layerParam);
}

void Scene::addCropLines(std::string_view tabName, std::string_view objectName, int layerParam, int cropsGroup) {
    const CropBinding edges{.left = cropsGroup + crops::Left,
                            .right = cropsGroup + crops::Right,
                            .bottom = cropsGroup + crops::Bottom,
                            .top = cropsGroup + crops::Top};
    viewer_->addTabEntry(tabName, objectName,
                         viewer_->addFixedControl(std::make_unique<CropControl>(edges, layerParam)));
}

}  // namespace qv
