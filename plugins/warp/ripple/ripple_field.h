// The waves of Q_Ripple.
#pragma once

#include "plugins/common/ellipse_field.h"

namespace qv::ripple {

/// Which way a wave pushes the picture.
enum class RippleMode {
    Squeeze,  ///< away from the centre
    Shift,    ///< all one way
    ZigZag,   ///< as `Squeeze`, with x and y exchanged
};

/// Lengths are in pixels.
struct Wave {
    RippleMode mode = RippleMode::ZigZag;
    /// The unit vector of `RippleMode::Shift`.
    Vec2 shift = Vec2::unitX;
    float wavelength = 100;
    float amount = 30;
    /// How far the waves have run from the centre.
    float phaseOffset = 0;
};

/// Concentric cosine waves, as functions of the radius r in field space.
class RippleField : public EllipseField {
public:
    RippleField(const Ellipse& area, const Wave& wave);

    void update() override;

protected:
    Wave wave_;
    /// Radians for each unit of r.
    float frequency_ = 0;
    float phase_ = 0;
    /// Inside it the waves rise from nothing.
    float rampRadius_ = 0;
};

/// Those waves in a band along the rim, under an envelope that is 0 on both of the band's edges.
class RingWaveField final : public RippleField {
public:
    RingWaveField(const Ellipse& area, const Wave& wave, float ringWidth)
        : RippleField(area, wave), ringWidth_(ringWidth) {}

    void update() override;
    void displaceRun(const WarpRun& run) const override;

private:
    template <class V>
    Displaced<V> displaceLanes(const EllipsePoints<V>& p, bool lit) const;

    float ringWidth_;
    float ringFrequency_ = 0;
    /// The square of the band's inner radius; below 0 when the band takes in the centre.
    float innerLimit_ = 1;
};

}  // namespace qv::ripple
