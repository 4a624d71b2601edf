/*
 * Builds the height map by scattering random splats and box-blurring them, octave by octave, in
 * one and the same map. Coarse octaves therefore pass through all later blurs too. The random
 * state runs on from one octave to the next, so the number and order of draws decide the whole
 * surface.
 */
#include "plugins/generate/refract/water_surface.h"

#include "imaging/copy.h"
#include "imaging/random.h"
#include "plugins/generate/refract/splatter.h"

namespace qv::refract {
namespace {

constexpr int firstOctaveSplats = 1000;

/// Random numbers come from the low 24 bits of the state, which repeat after 2^24 steps; a splat takes ten.
constexpr int splatPeriod = 1 << 23;

}  // namespace

void WaterSurface::start(FloatMap& heights) {
    runStep(*this, FillGenerator<FloatMap>(0), heights);
    randomState_ = settings_.seed;
    const float scale = settings_.scale;
    // Halved for each octave asked for, even those not drawn: 1500 with 3 octaves gives 187.5.
    const float amplitude = std::ldexp(settings_.amplitude, -settings_.octaves);

    float frequency = 1;
    for (int octave = 0; octave < settings_.octaves && !stopped(); ++octave, frequency *= 2) {
        const float radius = settings_.size / frequency;
        // Leaving here or at the loop's end, frequency is twice that of the last octave drawn,
        // which the closing blurs rely on. Size 30 at full resolution stops at frequency 32, and
        // they use 30 / 16 = 1.875.
        if (radius * scale < 1) break;
        // The square of radius * scale follows the area over which the blur spreads a splat, so
        // its height does not depend on the box. The other scale * scale makes heights a quarter
        // at half resolution, and so the slopes from pixel to pixel a half.
        const float weight = (scale * scale) * (scale * scale) * (radius * radius) * amplitude / frequency;
        addOctave(heights, double(frequency) * frequency * firstOctaveSplats, weight);
        blur(heights, radius * scale);
    }
    // The finest octave has seen only one box so far.
    for (int i = 0; i < 2; ++i) blur(heights, settings_.size * scale / (frequency * 0.5f));
}

/// Draws each different splat once, with the weight of all its repeats.
void WaterSurface::addOctave(FloatMap& heights, double count, float weight) {
    // Ten steps share a factor of two with 2^24, so the splats repeat after 2^23. A count of
    // 20,000,000 is 2 rounds and a rest of 3,222,784: those first splats occur three times, the
    // others twice.
    const auto rounds = float(std::floor(count / splatPeriod));
    const int rest = toInt(std::fmod(count, splatPeriod));
    addSplats(heights, rest, (rounds + 1) * weight);
    if (rounds == 0) return;

    // After the rest, the state is already where drawing all splats would have left it. The second
    // call runs past that point, so the state is put back for the next octave.
    const std::uint32_t stateAfterAll = randomState_;
    addSplats(heights, splatPeriod - rest, rounds * weight);
    randomState_ = stateAfterAll;
}

void WaterSurface::addSplats(FloatMap& heights, int count, float weight) {
    constexpr int splatsPerPoll = 64 * batchSize;
    Splatter splatter(heights, heights.extent().y);
    PointBatch splats{};
    for (int done = 0; done < count; done += batchSize) {
        if (done % splatsPerPoll == 0 && poll()) return;
        const int batch = std::min(count - done, batchSize);
        for (int i = 0; i < batch; ++i) splats.set(i, nextSplat());
        splatter.add(splats, batch, weight);
    }
}

// Braced lists evaluate from left to right, which fixes the order of the draws. Adding or dropping
// a draw changes every later splat and the ten steps that splatPeriod counts on.
Vec2 WaterSurface::nextSplat() {
    const auto anywhereIn = [&](int size) { return float(nextRandom15(randomState_)) * float(size) * (1.0f / 32767); };
    const auto aroundZero = [&] { return nextRandomUnit(randomState_) - 0.5f; };

    const Vec2 home{anywhereIn(width()), anywhereIn(height())};
    // Squared below, this stretches the course by a factor from 1 to 2, so splats drift at
    // different speeds.
    const float haste = aroundZero() * 2;
    const Vec2 course{aroundZero(), aroundZero()};
    return home + course * (haste * haste + 1) * (settings_.drift * settings_.scale);
}

void WaterSurface::blur(FloatMap& heights, float radius) {
    blur_.setRadius({radius, radius});
    runStep(*this, blur_, heights, heights);
}

}  // namespace qv::refract
