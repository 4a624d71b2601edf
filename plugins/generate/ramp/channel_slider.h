// The colour picker's parts: the hexcone colour model, and a slider that shows the colours it can reach.
#pragma once

#include <string>

#include "plugins/generate/ramp/editor_drawing.h"
#include "viewer/push_button.h"

namespace qv::ramp {

/// Each from 0 to 1; the hue is a fraction of the circle.
struct HsvColour {
    float hue, saturation, value;
};

HsvColour rgbToHsvF(UiColour rgb);
UiColour hsvToRgbF(HsvColour hsv);

/// A value from 0 to 1, which its events carry. A press anywhere on it moves the thumb there.
class ChannelSlider final : public Widget, public Subject {
public:
    using Notify = PushButton::Notify;

    ChannelSlider(std::string_view name, float value, Orientation orientation)
        : Widget(name), orientation_(orientation), value_(value) {}

    /// The background: from one colour to another, or every hue at the saturation and value of `to`.
    struct Shading {
        UiColour from = colourBlack, to = colourWhite;
        bool hues = false;
    } shading;

    void setLabel(std::string_view text) { label_ = text; }

    float value() const { return value_; }
    void setValue(float value, Notify tell = Notify::Yes);

    Hit hitTest(Vec2 /*point*/, Vec2 /*tolerance*/) override { return hitIf(true); }
    bool press(Vec2 point) override;
    bool drag(Vec2 point) override;
    bool release() override;
    void draw() override;

private:
    float fractionAt(Vec2 point) const;
    void slideTo(float fraction);
    void report(UiEventKind kind) { notify(UiEvent(kind, value_)); }
    /// From shares of the slider's length and breadth to its own frame.
    Vec2 at(float along, float across) const;
    void drawBackground() const;

    std::string label_;
    Orientation orientation_;
    float value_;
};

}  // namespace qv::ramp
