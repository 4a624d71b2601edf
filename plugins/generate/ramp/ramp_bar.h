// A colour ramp as a shaded strip under a track of markers, one for each key.
//
// A marker is picked and dragged on the track. The far part of the strip is the *drop zone*: a press there makes a
// key, and any key that is let go there is removed, so a new key has to be dragged out of it.
#pragma once

#include "plugins/generate/ramp/colour_picker.h"
#include "viewer/handle_widget.h"

namespace qv::ramp {

inline constexpr auto keyRemoved = UiEventKind(300);
inline constexpr auto keyInserted = UiEventKind(301);

/// Besides a handle's events and those two, it sends `ValueSet` when the picker has finished recolouring a key.
class RampBar final : public HandleWidget, public Listener {
public:
    RampBar(std::string_view name, Orientation orientation) : HandleWidget(name), orientation_(orientation) {}

    bool labelsKeys = false;
    bool labelsEndKeys = true;
    /// Draws a grid behind the strip, which shows through by the ramp's alpha.
    bool chequered = false;

    /// Either may be null; neither is owned. The picker shows and edits the selected key's colour.
    void setRamp(ColourRamp* ramp);
    void setPicker(ColourPicker* picker);

    void setSize(Vec2 size) override { Widget::setSize(atLeast(size, minSize())); }
    Vec2 minSize() const override { return toScreen({50, 72}); }

    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    bool press(Vec2 point) override;
    bool drag(Vec2 point) override;
    bool release() override;
    bool activate(Vec2 point) override;
    bool deactivate() override;
    void draw() override;
    void notify(const UiEvent& event, Subject* subject) override;

private:
    static constexpr int noKey = ColourRamp::noKey;

    enum class Look { Sunken, Raised, Selected };
    /// Of a marker: the whole of it, or the half before or after its tip along the ramp.
    enum class Part { Whole, Before, After };

    /// Runs the ramp's length, between two distances across the bar.
    struct Lane {
        float from, to;
    };

    // Private geometry is in (along, across), from the bar's lower left corner.
    Vec2 toScreen(Vec2 point) const { return oriented(point, orientation_); }
    float rampLength() const;
    float breadth() const { return toScreen(size()).y; }
    Lane strip() const { return {4, breadth() - 28}; }
    Lane track() const { return {breadth() - 24, breadth() - 4}; }
    Lane dropZone() const { return {strip().from, strip().to - 40}; }
    /// The ramp's position `t`, some way across.
    Vec2 at(float t, float across) const;

    void follow(Vec2 point) { pointer_ = toScreen(toLocal(point)); }
    float pointerPosition() const;
    /// Along the ramp, and as far again beyond its ends as `reach`.
    bool pointerIsIn(Lane lane, float reach = 0) const;
    bool isKey(int index) const { return ramp_ && ramp_->hasKey(index); }
    void report(UiEventKind kind) { Subject::notify(UiEvent(kind)); }

    void drawBacking() const;
    void drawShadedRamp() const;
    void drawMarkers() const;
    void drawKey(int index, float across, Look look) const;
    void drawMarker(Vec2 tip, const RampColour& colour, Look look, Part part = Part::Whole) const;
    void drawLabel(int slot, Vec2 tip) const;

    Orientation orientation_;
    ColourRamp* ramp_ = nullptr;
    ColourPicker* picker_ = nullptr;
    Vec2 pointer_ = Vec2::zero;
    bool inDropZone_ = false;
    int hitKey_ = noKey;
    int hoverKey_ = noKey;
    int activeKey_ = noKey;  // stays selected after the release
};

}  // namespace qv::ramp
