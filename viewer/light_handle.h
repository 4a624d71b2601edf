// The dial for a light's direction: turning its ring sets the azimuth, sliding along its bar the elevation.
#pragma once

#include "viewer/handle_widget.h"

namespace qv {

class LightDirectionHandle final : public HandleWidget {
public:
    enum class Part { None, Ring, Bar };

    LightDirectionHandle(std::string_view name, float elevationDegrees, float azimuthDegrees);

    float elevation, azimuth;  ///< degrees
    /// Drawn as a globe seen from the side, for a beam.
    bool tilted = false;

    Part part() const { return part_; }

    void setScale(float scale) override;
    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    bool press(Vec2 point) override;
    bool drag(Vec2 point) override;
    bool release() override;
    void draw() override;

private:
    void updateExtent();
    Part flatPartAt(Vec2 point, Vec2 tolerance) const;
    Part tiltedPartAt(Vec2 point, Vec2 tolerance) const;
    float alongBar(Vec2 point) const;

    void drawRing() const;
    void drawBar() const;
    void drawSun() const;

    Part part_ = Part::None;
    float lastBar_ = 0;
    TurnTracker turn_;
};

}  // namespace qv
