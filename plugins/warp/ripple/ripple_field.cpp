#include "plugins/warp/ripple/ripple_field.h"

#include "imaging/simd_maths.h"

namespace qv::ripple {
namespace {

/// No radius is smaller, and a shorter wave is none.
constexpr float least = 0.001f;

Ellipse atLeastADot(Ellipse area) {
    area.radii = {std::max(area.radii.x, least), std::max(area.radii.y, least)};
    return area;
}

}  // namespace

RippleField::RippleField(const Ellipse& area, const Wave& wave) : EllipseField(atLeastADot(area)), wave_(wave) {}

void RippleField::update() {
    EllipseField::update();
    phase_ = std::abs(wave_.wavelength) > least ? wave_.phaseOffset / wave_.wavelength * (2 * pi) : 0;
    const float period = 1 / ellipse().radii.x * wave_.wavelength;
    frequency_ = std::abs(period) > least ? 2 * pi / period : 0;
    rampRadius_ = (std::fmod(phase_, pi) + (phase_ < 0 ? pi : 0)) * period * (1 / (2 * pi));
}

void RingWaveField::update() {
    RippleField::update();
    const float share = ringWidth_ / ellipse().radii.x;
    innerLimit_ = share > 1 ? -1 : (1 - share) * (1 - share);
    ringFrequency_ = share > 0 ? pi / (share * 0.5f) : 0;
}

template <class V>
Displaced<V> RingWaveField::displaceLanes(const EllipsePoints<V>& p, bool lit) const {
    const auto inRing = (p.q < 1) & (p.q > innerLimit_);
    if (!simd::any(inRing)) return {p.x, p.y};

    const V r = simd::sqrt(inRing ? p.q : 1);
    const V envelope = inRing ? (simd::sinCos((1 - r) * ringFrequency_ + pi).cosine + 1) * 0.5f : 0;
    const V ramp = rampRadius_ > 0 ? simd::min(r / rampRadius_, simd::splat<V>(1)) : simd::splat<V>(1);
    const auto [sine, cosine] = simd::sinCos(r * frequency_ - phase_);
    const V push = cosine * wave_.amount * ramp * envelope * p.strength;

    const auto [outX, outY] = p.outward();
    const auto movedAlong = [&](auto x, auto y) { return Displaced<V>{p.x + push * x, p.y + push * y}; };
    Displaced<V> result = wave_.mode == RippleMode::Squeeze ? movedAlong(outX, outY)
                          : wave_.mode == RippleMode::Shift ? movedAlong(wave_.shift.x, wave_.shift.y)
                                                            : movedAlong(outY, outX);
    if (!lit) return result;

    // The surface is that of radial waves of unit slope, whatever the mode and the amount.
    const V slope = -sine * ramp, tiltX = slope * outX, tiltY = slope * outY;
    const V length = simd::sqrt(tiltX * tiltX + tiltY * tiltY + 1), fade = p.strength * envelope;
    result.normalX = tiltX / length * fade;
    result.normalY = tiltY / length * fade;
    result.normalZ = 1 / length * fade;
    return result;
}

void RingWaveField::displaceRun(const WarpRun& run) const {
    applyLaw(run, [this](const auto& points, bool lit) { return displaceLanes(points, lit); });
}

}  // namespace qv::ripple
