// The words in which an effect tells what its Viewer shows:
//
//     Scene scene(ViewerControl);
//     const Place lens = scene.floating().gizmo("xfm1", {.position = Position, .rotation = Rotation});
//     lens.circle("circle2", {.radius = Radius, .aspect = Aspect});
//     scene.centred().sun("sun3", {.azimuth = Direction, .elevation = Elevation});
//     scene.addSourceTab(SourceCrops);
//     scene.addMatteTab(Matte, MatteCrops);
//     return scene.finish();
//
// What is put straight into `floating` or `centred` belongs to the "Output" tab, and `setViewerObjectVisible` knows it
// by its name. What is put inside a gizmo comes and goes with that.
#pragma once

#include "host/effect.h"
#include "viewer/controls.h"
#include "viewer/viewer.h"

namespace qv {

/// The two angles of a spotlight's beam.
struct BeamBinding {
    int rotation = 0, elevation = 0;
};

/// A frame that handles are put into. Later ones are drawn over earlier ones, and hit first.
class Place {
public:
    Place(Viewer& viewer, ObjectGroup& group) : viewer_(viewer), group_(group) {}

    /// Has the handles of the parameters it is given. Returns its inside, which follows them.
    Place gizmo(std::string_view name, const TransformBinding& params) const;
    /// A gizmo that writes `label` beside its centre.
    Place labelledGizmo(std::string_view name, std::string_view label, const TransformBinding& params) const;
    /// A frame turned anticlockwise by a fixed angle, with no handle of its own.
    Place turned(std::string_view name, float degrees) const;
    /// A frame that the parameters move, turn and scale as a gizmo would, but with no handle of its own: for handles
    /// whose feature is carried along by parameters that the Viewer does not edit.
    Place carriedBy(std::string_view name, const TransformBinding& params) const;

    void circle(std::string_view name, const CircleBinding& params) const { add<CircleControl>(name, params); }
    void arrow(std::string_view name, const ArrowBinding& params) const { add<ArrowControl>(name, params); }
    void wave(std::string_view name, const WaveBinding& params) const { add<WaveControl>(name, params); }
    void sizeBox(std::string_view name, const SizeBinding& params) const { add<SizeControl>(name, params); }
    void sun(std::string_view name, const LightBinding& params) const { add<LightDirectionControl>(name, params); }
    /// The tilted dial, whose glyph points where the beam does.
    void beam(std::string_view name, const BeamBinding& params) const;

    /// Any other control, made from its constructor's arguments.
    template <class Control, class... Arguments>
    Control& add(Arguments&&... arguments) const {
        return static_cast<Control&>(adopt(std::make_unique<Control>(std::forward<Arguments>(arguments)...)));
    }

private:
    ParamControl& adopt(std::unique_ptr<ParamControl> control) const;

    Viewer& viewer_;
    ObjectGroup& group_;
};

/// A tabbed Viewer in the making. It starts with the "Output" tab alone.
class Scene {
public:
    explicit Scene(int viewerParam) : viewer_(std::make_unique<Viewer>(viewerParam, Viewer::Style::Tabbed)) {}

    /// For points of the picture: the origin is its upper left corner.
    Place floating() const { return {*viewer_, viewer_->floatObjects()}; }
    /// For offsets, and for what has no position: the origin is the picture's centre.
    Place centred() const { return {*viewer_, viewer_->centreGroup()}; }

    /// A tab for the input; with the crop lines of a Crops group, if one is given.
    void addSourceTab();
    void addSourceTab(int cropsGroup);
    void addMatteTab(int layerParam, int cropsGroup);

    /// `editor` is a second, bare Viewer, for another parameter's control.
    [[nodiscard]] Viewers finish(std::unique_ptr<Viewer> editor = nullptr) {
        return {std::move(viewer_), std::move(editor)};
    }

private:
    /// Over the picture of the layer whose crop they set.
    void addCropLines(std::string_view tabName, std::string_view objectName, int layerParam, int cropsGroup);

    std::unique_ptr<Viewer> viewer_;
};

}  // namespace qv
