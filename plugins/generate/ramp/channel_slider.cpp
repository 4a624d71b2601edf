/*
 * Converts colours between RGB and HSV, and runs a slider whose value is the thumb's place as a
 * share of its length. A press or drag goes through `fractionAt` and `slideTo`, which stores the
 * clamped share and reports `Changing`; values set by code come in through `setValue`. Drawing
 * goes the other way, through `at`, from shares to the widget's frame, so the same code serves
 * both orientations.
 */
#include "plugins/generate/ramp/channel_slider.h"

#include "filters/blur_blend/colour_models.h"

namespace qv::ramp {

HsvColour rgbToHsvF(UiColour rgb) {
    const auto [red, green, blue] = rgb;
    const auto [min, max] = std::minmax({red, green, blue});
    const float range = max - min;
    const float saturation = max != 0 ? range / max : 0;
    // Black and greys leave here with hue 0, so `range` is not zero in the divisions below.
    if (saturation == 0) return {0, 0, max};

    const float sixths = red == max     ? (green - blue) / range
                         : green == max ? (blue - red) / range + 2
                                        : (red - green) / range + 4;
    // Hues between magenta and red come out negative and wrap: (1, 0, 0.5) gives -0.5 sixths,
    // hence a hue of about 0.917.
    return {sixths < 0 ? sixths / 6 + 1 : sixths / 6, saturation, max};
}

UiColour hsvToRgbF(HsvColour hsv) {
    // Hue 1 is the same as hue 0; left alone it would give sector 6, past the last, 5.
    const float sixths = hsv.hue == 1 ? 0 : hsv.hue * 6;
    const float f = sixths - std::floor(sixths);
    const float v = hsv.value;
    const float p = v * (1 - hsv.saturation);
    const float q = v * (1 - f * hsv.saturation);
    const float t = v * (1 - (1 - f) * hsv.saturation);
    const auto [red, green, blue] = rgbInSector(floorToInt(sixths), v, p, q, t);
    return {red, green, blue};
}

// ---- The value

void ChannelSlider::setValue(float value, Notify tell) {
    value_ = clampToUnit(value);
    if (tell == Notify::Yes) report(UiEventKind::ValueSet);
}

float ChannelSlider::fractionAt(Vec2 point) const {
    return oriented(toLocal(point), orientation_).x / oriented(size(), orientation_).x;
}

void ChannelSlider::slideTo(float fraction) {
    setValue(fraction, Notify::No);
    report(UiEventKind::Changing);
}

bool ChannelSlider::press(Vec2 point) {
    Widget::press(point);
    // Reported before the thumb moves, so `Pressed` still carries the old value and the `Changing`
    // after it the new one.
    report(UiEventKind::Pressed);
    slideTo(fractionAt(point));
    return true;
}

bool ChannelSlider::drag(Vec2 point) {
    if (!isPressed() || fractionAt(point) == value_) return false;
    slideTo(fractionAt(point));
    return true;
}

bool ChannelSlider::release() {
    Widget::release();
    report(UiEventKind::Released);
    return true;
}

// ---- Drawing

Vec2 ChannelSlider::at(float along, float across) const {
    const Vec2 share = oriented({along, across}, orientation_);
    return {share.x * size().x, share.y * size().y};
}

void ChannelSlider::drawBackground() const {
    const ShadedStrip strip;
    if (!shading.hues) {
        strip.addEdge(withAlpha(shading.from), at(0, 0), at(0, 1));
        strip.addEdge(withAlpha(shading.to), at(1, 0), at(1, 1));
        return;
    }
    // Six steps to each sixth of the circle put an edge on every boundary between sectors; the
    // last edge, at hue 1, repeats the first colour.
    constexpr int steps = 36;
    HsvColour colour = rgbToHsvF(shading.to);
    for (int step = 0; step <= steps; ++step) {
        colour.hue = float(step) / steps;
        strip.addEdge(withAlpha(hsvToRgbF(colour)), at(colour.hue, 0), at(colour.hue, 1));
    }
}

void ChannelSlider::draw() {
    const GlFrame frame(position());
    drawBackground();
    setColour(colourBlack);
    drawGlText(label_, {2, 2});
    setColour(colourWhite);
    drawGlText(label_, {4, 4});

    if (isPressed()) {
        const BoldLines bold;
        Pen{colourWhite}.rect(Vec2::zero, size());
    } else {
        (isHighlighted() ? drawBevelInverted : drawBevel)(Vec2::zero, size());
    }

    const Vec2 halfThumb = oriented({2, 0}, orientation_);
    // The thumb is 4 units thick and centred on the value, so at 0 and 1 it reaches 2 beyond the
    // track.
    const Vec2 lower = at(value_, 0) - halfThumb;
    const Vec2 upper = at(value_, 1) + halfThumb;
    setColour(colourPanelGrey);
    fillRect(lower, upper);
    (isPressed() || isHighlighted() ? drawBevel : drawBevelInverted)(lower, upper);
}

}  // namespace qv::ramp
