/*
 * Edits one colour with three or four sliders. The sliders' values are the only store of the
 * colour, and `mode_` says whether the first three mean red, green and blue or hue, saturation and
 * value. A slider's event reaches `notify`, which shades the tracks anew and passes the event on
 * with the picker's colour. Changes made from code write the sliders silently, so listeners hear
 * at most one event for the whole colour.
 */
#include "plugins/generate/ramp/colour_picker.h"

namespace qv::ramp {
namespace {

constexpr float gap = 4;
constexpr float toggleBreadth = 10;
constexpr Vec2 swatchCorner{gap, gap};

}  // namespace

void ToggleButton::drawFace() {
    const float level = showsOn() ? 1 : 0.5f;
    const Vec2 band{size().x / 3, size().y};
    Vec2 corner = Vec2::zero;
    for (const UiColour colour : {UiColour{level, 0, 0}, UiColour{0, level, 0}, UiColour{0, 0, level}}) {
        setColour(colour);
        fillRect(corner, corner + band);
        corner.x += band.x;
    }
}

// `values` are read as hue, saturation, value and alpha, whatever the slider names say, since
// `mode_` is already Hsv when the body runs. The alpha slider exists even when it is not shown, to
// hold the alpha that `currentColour` returns.
ColourPicker::ColourPicker(std::string_view name, const std::array<float, 4>& values, Orientation orientation,
                           AlphaSlider alpha)
    : Widget(name),
      orientation_(orientation),
      alpha_(alpha),
      sliders_{{{"Red", values[0], orientation},
                {"Green", values[1], orientation},
                {"Blue", values[2], orientation},
                {"Alpha", values[3], orientation}}} {
    labelSliders();
    shadeSliders();
    connect(&toggle_);
    for (ChannelSlider& slider : shownSliders()) connect(&slider);
}

// ---- The colour

UiColour ColourPicker::currentRgb() const {
    const UiColour values{sliders_[0].value(), sliders_[1].value(), sliders_[2].value()};
    return mode_ == Mode::Rgb ? values : hsvToRgbF({values.red, values.green, values.blue});
}

void ColourPicker::setColour(const RampColour& colour, Notify tell) {
    const HsvColour hsv = rgbToHsvF(withoutAlpha(colour));
    const auto values = mode_ == Mode::Rgb ? std::array{colour.red, colour.green, colour.blue, colour.alpha}
                                           : std::array{hsv.hue, hsv.saturation, hsv.value, colour.alpha};
    // Silent, or `notify` would report colours mixed from new and old channels halfway through the
    // loop.
    for (int i = 0; i < sliderCount(); ++i) sliders_[i].setValue(values[i], Notify::No);
    shadeSliders();
    if (tell == Notify::Yes) report(UiEventKind::ValueSet);
}

void ColourPicker::setMode(Mode mode) {
    if (mode == mode_) return;
    // The colour is read before `mode_` changes, while the sliders still have their old meaning.
    // Values 0, 1, 1 are red in HSV but would be cyan in RGB; `setColour` then rewrites them as 1,
    // 0, 0.
    const RampColour colour = currentColour();
    mode_ = mode;
    toggle_.setValue(mode == Mode::Rgb, Notify::No);
    setColour(colour, Notify::No);
    labelSliders();
}

void ColourPicker::notify(const UiEvent& event, Subject* subject) {
    // Switching modes leaves the colour alone, so nothing is reported.
    if (subject == &toggle_) return setMode(toggle_.value() ? Mode::Rgb : Mode::Hsv);
    shadeSliders();
    report(event.kind);
}

void ColourPicker::labelSliders() {
    const std::string_view letters = mode_ == Mode::Rgb ? "RGBA" : "HSVA";
    for (std::size_t i = 0; i < sliders_.size(); ++i) sliders_[i].setLabel(letters.substr(i, 1));
}

/// Each slider shows what moving it alone would give.
void ColourPicker::shadeSliders() {
    const UiColour rgb = currentRgb();
    if (mode_ == Mode::Rgb) {
        const auto [r, g, b] = rgb;
        sliders_[0].shading = {{0, g, b}, {1, g, b}};
        sliders_[1].shading = {{r, 0, b}, {r, 1, b}};
        sliders_[2].shading = {{r, g, 0}, {r, g, 1}};
        return;
    }
    const float h = sliders_[0].value();  // a grey has lost its hue, but the slider has not
    const float s = rgbToHsvF(rgb).saturation;
    const float v = rgbToHsvF(rgb).value;
    // Only `to` counts when `hues` is set; for a grey it gives a grey track, as turning the hue of
    // a grey changes nothing.
    sliders_[0].shading = {rgb, rgb, true};
    sliders_[1].shading = {hsvToRgbF({h, 0, v}), hsvToRgbF({h, 1, v})};
    sliders_[2].shading = {hsvToRgbF({h, s, 0}), hsvToRgbF({h, s, 1})};
}

// ---- The widget

Vec2 ColourPicker::minSize() const { return oriented({52, gap + float(sliderCount()) * (10 + gap)}, orientation_); }

void ColourPicker::setSize(Vec2 wanted) {
    Widget::setSize(atLeast(wanted, minSize()));
    const auto place = [&](Widget& widget, Vec2 corner, Vec2 extent) {
        widget.setPosition(oriented(corner, orientation_));
        widget.setSize(oriented(extent, orientation_));
    };
    const auto [length, breadth] = oriented(size(), orientation_);

    // At the least horizontal size with three sliders, 52 by 46, the swatch comes out 30 by 28 and
    // each slider 10 by 10.
    const float swatchBreadth = breadth - toggleBreadth - 2 * gap;
    const float swatchLength = std::max(0.75f * swatchBreadth, 30.0f);
    swatchSize_ = oriented({swatchLength, swatchBreadth}, orientation_);
    place(toggle_, {gap, breadth - toggleBreadth - 2}, {swatchLength, toggleBreadth});

    // In reading order: rows from the top, columns from the left.
    const bool rows = orientation_ == Orientation::Horizontal;
    const auto count = float(sliderCount());
    const Vec2 slider{length - swatchLength - gap * (rows ? 3 : count), (breadth - gap * count - gap) / count};
    for (int i = 0; i < sliderCount(); ++i) {
        // Rows count down because y grows upwards: with three sliders at that least size, the
        // first has rank 2 and starts at 4 + 2 * 14 = 32.
        const float rank = rows ? count - 1 - float(i) : float(i);
        place(sliders_[i], {swatchLength + 2 * gap, gap + rank * (slider.y + gap)}, slider);
    }
}

void ColourPicker::setOwner(Container* owner) {
    Widget::setOwner(owner);
    for (ChannelSlider& slider : sliders_) slider.setOwner(owner);
}

Hit ColourPicker::hitTest(Vec2 point, Vec2 tolerance) {
    Hit hit = toggle_.hitBounds(toLocal(point), tolerance);
    for (ChannelSlider& slider : shownSliders()) {
        if (!hit) hit = slider.hitBounds(toLocal(point), tolerance);
    }
    setHitChild(hit.widget);
    return hit;
}

void ColourPicker::draw() {
    const GlFrame frame(position());
    drawBevelInverted(Vec2::zero, size());
    // Qualified because the member `setColour` hides the free function of that name.
    qv::setColour(currentRgb());
    fillRect(swatchCorner, swatchCorner + swatchSize_);
    drawBevel(swatchCorner, swatchCorner + swatchSize_);
    toggle_.draw();
    for (const int i : {1, 2, 0, 3}) {
        if (i < sliderCount()) sliders_[i].draw();
    }
}

}  // namespace qv::ramp
