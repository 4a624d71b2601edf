// From positions along the gradient to pixels, a vector at a time: copies, shift, the ramp's colour, dither.
#pragma once

#include "imaging/random.h"
#include "imaging/simd.h"
#include "plugins/generate/ramp/colour_ramp.h"

namespace qv::ramp {

struct RampSettings {
    const ColourRamp* ramp = nullptr;
    bool dithered = false;
    float shift = 0;  ///< in copies, added after the repetition
    int copies = 1;   ///< at least 1

    void init(const ColourRamp& colours) { *this = {&colours}; }
};

/// Noise from -0.5 to 0.5 for N neighbouring pixels at a time. Each row has its own `nextRandom15` sequence, which
/// starts at column 0, so a pixel's noise depends on neither the bands nor the region.
template <int N>
class Dither {
public:
    Dither(int x, int y)
        : states_(simd::generate<Words>([&](int lane) { return RandomSkip(x + lane)(noiseHash(y)); })) {}

    simd::Floats<N> next() {
        constexpr RandomSkip pastOtherLanes(N - 1);
        const Words random = nextRandom15(states_);
        states_ = pastOtherLanes(states_);
        return simd::convert<float>(simd::convert<std::int32_t>(random)) / 32767 - 0.5f;
    }

private:
    using Words = simd::Vector<std::uint32_t, N>;

    Words states_;
};

/// Shades a row from pixel (x, y) on.
template <int N>
class RampShader {
public:
    using Floats = simd::Floats<N>;
    using Ints = simd::Ints<N>;

    RampShader(const RampSettings& settings, int x, int y)
        : settings_(settings), segment_(&settings.ramp->key(0)), dither_(x, y) {}

    /// The next N pixels, whose positions run from 0 to 1 over all the copies.
    Ints next(Floats t) {
        const Floats u = withinCopy(t);
        const Floats noise = settings_.dithered ? dither_.next() : Floats{};

        // Nearly always the pixels lie in the segment of the one before them, which saves fetching a key for each.
        if (simd::all((u >= segment_->position) & (u < segment_->end)))
            return shade(u, noise, [&](auto field) { return simd::splat<Floats>(field(*segment_)); });

        std::array<const RampKey*, N> keys;
        for (int lane = 0; lane < N; ++lane) keys[lane] = segment_ = &settings_.ramp->segmentAt(u[lane]);
        return shade(u, noise,
                     [&](auto field) { return simd::generate<Floats>([&](int lane) { return field(*keys[lane]); }); });
    }

private:
    /// `std::fmod(u, 1)`. From 2^23 on, floats are whole numbers.
    static Floats fraction(Floats u) {
        const Ints small = (u > -0x1p23f) & (u < 0x1p23f);
        return u - (small ? simd::convert<float>(simd::convert<std::int32_t>(u)) : u);
    }

    /// `toLevel` of each lane, limited as floats because SSE2 has no minimum of ints.
    static Ints toLevels(Floats v) {
        const Ints positive = (v > 0) & (v < 0x1p31f);
        return simd::convert<std::int32_t>(positive ? simd::min(v, simd::splat<Floats>(255)) : Floats{});
    }

    /// What is not finite stays so on a cyclic ramp, and comes out as transparent black.
    Floats withinCopy(Floats t) const {
        const auto copies = float(settings_.copies);
        const Floats u = t * copies + settings_.shift;
        const Floats part = fraction(u);
        if (settings_.ramp->isCyclic()) return part < 0 ? part + 1 : part;
        return u > 0 ? (u < copies ? part : simd::splat<Floats>(1)) : Floats{};
    }

    /// `fetch(field)` gives each lane `field(its key)`.
    template <class Fetch>
    Ints shade(Floats u, Floats noise, Fetch fetch) const {
        const Floats s = (u - fetch([](const RampKey& key) { return key.position; })) *
                         fetch([](const RampKey& key) { return key.inverseWidth; });
        const Floats share = settings_.ramp->smooth ? smoothStep(s) : s;
        const auto level = [&](float RampColour::*channel) {
            const Floats value = fetch([&](const RampKey& key) { return key.colour.*channel; }) +
                                 share * fetch([&](const RampKey& key) { return key.delta.*channel; });
            return toLevels(value * 255 + noise);
        };
        return level(&RampColour::alpha) | level(&RampColour::red) << 8 | level(&RampColour::green) << 16 |
               level(&RampColour::blue) << 24;
    }

    RampSettings settings_;
    const RampKey* segment_;
    Dither<N> dither_;
};

}  // namespace qv::ramp
