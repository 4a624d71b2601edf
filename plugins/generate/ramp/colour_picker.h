// A swatch, and sliders that edit its colour as hue, saturation and value or as red, green and blue.
#pragma once

#include <array>
#include <span>

#include "plugins/generate/ramp/channel_slider.h"

namespace qv::ramp {

/// Three bands, red, green and blue, which are dim while it is off.
class ToggleButton final : public PushButton {
public:
    using PushButton::PushButton;

private:
    void drawFace() override;
};

/// Passes its sliders' events on, with its own colour as their value.
class ColourPicker final : public Widget, public Subject, public Listener {
public:
    enum class Mode { Rgb, Hsv };
    enum class AlphaSlider { Without, With };
    using Notify = PushButton::Notify;

    /// Starts in HSV mode, with the sliders at `values`.
    ColourPicker(std::string_view name, const std::array<float, 4>& values, Orientation orientation, AlphaSlider alpha);

    RampColour currentColour() const { return withAlpha(currentRgb(), sliders_[3].value()); }
    /// Without the alpha slider, alpha stays as it is.
    void setColour(const RampColour& colour, Notify tell);
    /// The sliders change their meaning; the colour stays.
    void setMode(Mode mode);

    void setSize(Vec2 wanted) override;
    Vec2 minSize() const override;
    void setOwner(Container* owner) override;
    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    bool drag(Vec2 /*point*/) override { return false; }
    void draw() override;
    void notify(const UiEvent& event, Subject* subject) override;

private:
    int sliderCount() const { return alpha_ == AlphaSlider::With ? 4 : 3; }
    std::span<ChannelSlider> shownSliders() { return std::span(sliders_).first(sliderCount()); }

    UiColour currentRgb() const;
    void labelSliders();
    void shadeSliders();
    void report(UiEventKind kind) { Subject::notify(UiEvent(kind, currentRgb())); }

    Orientation orientation_;
    AlphaSlider alpha_;
    Mode mode_ = Mode::Hsv;
    Vec2 swatchSize_ = Vec2::zero;
    std::array<ChannelSlider, 4> sliders_;
    ToggleButton toggle_{"RGB Toggle", false};
};

}  // namespace qv::ramp
