// The control of each kind of handle. The structs name the parameters it is bound to, by index; 0 is none.
#pragma once

#include "viewer/arrow_handle.h"
#include "viewer/box_handles.h"
#include "viewer/circle_handle.h"
#include "viewer/light_handle.h"
#include "viewer/object_group.h"
#include "viewer/param_control.h"
#include "viewer/preview.h"
#include "viewer/wave_handle.h"

namespace qv {

/// In percent of the picture's size.
struct CropBinding {
    int left = 0, right = 0, bottom = 0, top = 0;
};

/// Lines over the picture of a tab, whose crop they set.
class CropControl final : public HandleControl<CropBox, CropBinding> {
public:
    explicit CropControl(const CropBinding& params, int tab = outputTab)
        : HandleControl(params, "Crop Box", Bounds::unit, Bounds::unit), tab_(tab) {}

    void pushToParams() override;
    void pullFromParams() override;
    void drawLabels() override;

private:
    using Along = ParamAccess::Along;
    /// Where a side of the picture starts, and how far it is to its last pixel.
    struct Side {
        float start, span;
    };
    Side side(Along along) const;

    /// `visit(parameter, its edge's coordinate, the axis along which it moves)` for each edge that is held.
    template <class Visit>
    void forEachHeldEdge(Visit visit) const;
    /// Where the parameter's percentage puts its edge; `unbound` stands in for index 0.
    float edgeAt(int index, Along along, double unbound) const;

    int tab_;
    /// Of the picture's first pixel and from there to its last, in the preview's pixels.
    Vec2 frameCorner_ = Vec2::zero, frameSize_ = Vec2::one;
};

/// The aspect, from -100 to 100, shapes the circle and is never written.
struct CircleBinding {
    int radius = 0, aspect = 0;
};

class CircleControl final : public HandleControl<CircleHandle, CircleBinding> {
public:
    CircleControl(std::string_view name, const CircleBinding& params) : HandleControl(params, name, 1.0f) {}

    void pushToParams() override { setScaledParamValue(params_.radius, handle_.radius()); }
    void pullFromParams() override;
    void drawLabels() override { drawParamName(params_.radius); }
};

/// Which way a growing angle turns what it rotates, as the picture is seen.
enum class Turning { Clockwise, Anticlockwise };

/// `position` is a point, `x` and `y` are lengths, `rotation` turns as `turning` says, and the rest are in percent.
struct TransformBinding {
    int position = 0, x = 0, y = 0, rotation = 0, scale = 0, scaleX = 0, scaleY = 0, aspect = 0;
    Turning turning = Turning::Clockwise;

    /// The handles that edit these parameters.
    GizmoPart handles() const;
};

/// Other controls' widgets may be added to its group, and then follow its transform.
class TransformControl final : public HandleControl<ObjectGroup, TransformBinding> {
public:
    TransformControl(std::string_view name, const TransformBinding& params)
        : TransformControl(name, params, params.handles()) {}
    TransformControl(std::string_view name, const TransformBinding& params, GizmoPart mode);

    ObjectGroup& group() { return handle_; }

    void pushToParams() override;
    void pullFromParams() override;
    void drawLabels() override;

private:
    /// The parameters whose handles are among `parts`.
    TransformBinding paramsOf(GizmoPart parts) const;
    /// The gizmo's angle runs anticlockwise.
    float rotationSign() const { return params_.turning == Turning::Anticlockwise ? 1.0f : -1.0f; }
};

struct ArrowBinding {
    int length = 0, bias = 0;
};

class ArrowControl final : public HandleControl<ArrowHandle, ArrowBinding> {
public:
    ArrowControl(std::string_view name, const ArrowBinding& params) : HandleControl(params, name, 10.0f, 0.0f) {}

    void pushToParams() override;
    void pullFromParams() override;
    void drawLabels() override;
};

/// The parameter of the dial's ring, and that of its bar.
struct LightBinding {
    int azimuth = 0, elevation = 0;
};

class LightDirectionControl final : public HandleControl<LightDirectionHandle, LightBinding> {
public:
    enum class Style {
        Sun,   ///< flat; the ring's parameter is 90 - azimuth, so it runs clockwise from the top
        Beam,  ///< tilted; the bar's parameter is elevation + 90
    };

    LightDirectionControl(std::string_view name, const LightBinding& params, Style style = Style::Sun);

    void pushToParams() override;
    void pullFromParams() override;
    void drawLabels() override;

private:
    /// From the handle's azimuth to the parameter, and back.
    float convertAzimuth(float degrees) const { return handle_.tilted ? degrees : 90 - degrees; }
    float elevationOffset() const { return handle_.tilted ? 90 : 0; }
};

struct WaveBinding {
    int amplitude = 0, period = 0;
};

class WaveControl final : public HandleControl<WaveHandle, WaveBinding> {
public:
    WaveControl(std::string_view name, const WaveBinding& params) : HandleControl(params, name, 10.0f, 10.0f) {}

    void pushToParams() override;
    void pullFromParams() override;
    void drawLabels() override;
};

struct SizeBinding {
    int width = 0, height = 0;
};

class SizeControl final : public HandleControl<SizeBox, SizeBinding> {
public:
    SizeControl(std::string_view name, const SizeBinding& params) : HandleControl(params, name, Vec2{10, 10}) {}

    void pushToParams() override;
    void pullFromParams() override;
    void drawLabels() override;
};

}  // namespace qv
