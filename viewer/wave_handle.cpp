#include "viewer/wave_handle.h"

#include "imaging/scalar.h"

namespace qv {
namespace {

constexpr float markerReach = 10;

/// Nearer to a zero of the wave, the pointer says next to nothing about the amplitude.
constexpr float leastSine = 0.01f;

float unitWave(float x, float period) { return std::sin(2 * pi * x / period); }

}  // namespace

WaveHandle::WaveHandle(std::string_view name, float amplitude, float period)
    : HandleWidget(name), amplitude_(amplitude), period_(period) {
    updateExtent();
}

void WaveHandle::setShape(float amplitude, float period) {
    if (amplitude == amplitude_ && period == period_) return;
    amplitude_ = amplitude;
    period_ = period;
    updateExtent();
}

void WaveHandle::updateExtent() {
    const auto [width, height] = squeeze.apply({period_, std::abs(amplitude_)});
    Bounds extent{std::min(width, 0.0f), std::max(width, 0.0f), -height, height};
    // The marker can be taken as far as it reaches, past the end of the wave too.
    const Vec2 reach = squeeze.factors() * markerReach;
    extent.include(Vec2{width, 0} - reach);
    extent.include(Vec2{width, 0} + reach);
    setExtent(extent);
}

Hit WaveHandle::hitTest(Vec2 point, Vec2 tolerance) {
    const Vec2 at = squeeze.undo(point);
    const Vec2 marker{period_, 0};
    if ((at - marker).length() < markerReach) return setPart(Part::Marker).at((point - squeeze.apply(marker)).length());
    return setPart(isNear(amplitude_ * unitWave(at.x, period_), at.y, tolerance.y) ? Part::Curve : Part::None).asLine();
}

bool WaveHandle::drag(Vec2 point) {
    const Vec2 at = squeeze.undo(point);
    if (!std::isfinite(at.x + at.y)) return false;
    if (part_ == Part::Marker && at.x != period_) {
        setShape(amplitude_, at.x);
        return reportChange(period_);
    }
    const float sine = unitWave(at.x, period_);
    if (part_ == Part::Curve && std::abs(sine) >= leastSine && at.y / sine != amplitude_) {
        setShape(at.y / sine, period_);
        return reportChange(amplitude_);
    }
    return false;
}

void WaveHandle::draw() {
    const BoldLines bold;
    {
        const GlFrame frame;
        frame.scale(squeeze.factors());
        pen(colourOlive, part_ == Part::Curve).draw([&] { drawSine(amplitude_, period_); });
    }
    const Pen marker = pen(colourOlive, part_ == Part::Marker);
    drawDiamond({period_, 0}, 5, marker.colour, marker.gaps.value_or(marker.colour));
}

void drawSine(float amplitude, float period) {
    // One vertex a pixel; over a tiny layer a period can be millions of pixels long, and then fewer will do.
    constexpr float mostSteps = 4096;
    const float length = std::abs(period);
    if (!(length >= 1)) return;
    const float step = std::max(length / mostSteps, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (int k = 0, steps = toInt(length / step); k <= steps; ++k) {
        const float x = std::copysign(float(k) * step, period);
        glVertex2f(x, amplitude * unitWave(x, period));
    }
    glEnd();
}

}  // namespace qv
