// One period of a sine wave along its group's x axis. A diamond drags the period, the curve the amplitude.
#pragma once

#include "viewer/handle_widget.h"

namespace qv {

class WaveHandle final : public HandleWidget {
public:
    enum class Part { None, Marker, Curve };

    WaveHandle(std::string_view name, float amplitude, float period);

    Squeeze squeeze;

    float amplitude() const { return amplitude_; }
    float period() const { return period_; }
    void setShape(float amplitude, float period);

    Part part() const { return part_; }
    Hit setPart(Part part) { return hitPart(part_, part); }

    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    bool drag(Vec2 point) override;
    void draw() override;

private:
    void updateExtent();

    float amplitude_, period_;
    Part part_ = Part::None;
};

void drawSine(float amplitude, float period);

inline void drawDashedSine(float amplitude, float period, UiColour a, UiColour b) {
    Pen{a, b}.draw([&] { drawSine(amplitude, period); });
}

}  // namespace qv
