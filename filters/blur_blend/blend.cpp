/*
 * Combines an effect with its source pixel by pixel, writing over the map that holds the effect.
 * The blending stage does nothing, runs a weighted sum or runs a blend method, depending on the
 * chosen item. For a blend, gains and fade are first turned into weights; then each band picks its
 * kernel and one of two ways to fade, either weakening an operand before the kernel or mixing the
 * kernel's result with an operand afterwards. The setters must therefore have run before the
 * operation is started. The alpha step is separate and works on the whole output.
 */
#include "filters/blur_blend/blend.h"

#include "filters/blur_blend/blend_kernels.h"
#include "filters/blur_blend/channel_copy.h"

namespace qv {
namespace {

/// So much of a source pixel and so much of an effect pixel. A factor of 0 drops its term exactly, which lets the
/// gained form and both faded forms of a kernel share one loop.
struct Mixture {
    float source, effect;

    Pixel4f of(const Pixel4f& s, const Pixel4f& e) const { return s * source + e * effect; }
    // Widening to floats first lets a sum leave the range of a byte until the caller clamps it.
    Pixel4f of(Pixel8 s, Pixel8 e) const { return of(Pixel4f::fromPixel8(s), Pixel4f::fromPixel8(e)); }
};

}  // namespace

// Weights that are negative or add up to more than 1 can leave the byte range, so those sums are
// formed in floats and clamped. Otherwise the two scaled bytes cannot overflow when added. With
// both weights at 0.5, two values of 255 give 127 + 127 = 254.
void MixOperation::processBand(const Map8& source, const Map8& effect, Map8& dst) {
    const Mixture weights{sourceWeight_, effectWeight_};
    if (weights.source < 0 || weights.effect < 0 || weights.source + weights.effect > 1)
        return transformBand(
            dst, [=](Pixel8 s, Pixel8 e) { return Pixel8::clamped(weights.of(s, e)); }, source, effect);

    // Each share is truncated by itself. Saved projects rely on that look.
    transformBand(
        dst, [=](Pixel8 s, Pixel8 e) { return e.scale(weights.effect) + s.scale(weights.source); }, source, effect);
}

// Gains within 1/255 of 1 count as none, since they move a full channel by no more than one level.
// This only decides whether the plain path is open; a faded blend still multiplies by the exact
// gains.
void BlendOperation::setGains(float sourceGain, float effectGain) {
    sourceGain_ = sourceGain;
    effectGain_ = effectGain;
    gained_ = std::abs(sourceGain - 1) > oneOver255 || std::abs(effectGain - 1) > oneOver255;
}

// Splits the fade at one half. Below it, lowerWeight_ is the source's share and upperWeight_ the
// share of the method; above it, lowerWeight_ is the share of the method and upperWeight_ the
// effect's. A blend of 0.25 gives Lower with 0.5 and 0.5, and 0.75 gives Upper with the same
// weights. half_ must be set first because both weights depend on it.
void BlendOperation::setBlend(float blend) {
    const float b = std::clamp(blend, 0.0f, 1.0f);
    half_ = std::abs(b - 0.5) < 1.0 / 255 ? Half::Neither : b < 0.5f ? Half::Lower : Half::Upper;
    lowerWeight_ = half_ == Half::Lower ? 1 - 2 * b : 2 * (1 - b);
    upperWeight_ = half_ == Half::Lower ? 2 * b : 1 - lowerWeight_;
}

// Fades by pulling one operand towards the other. At a blend of 0.25 with no gains, source 100 and
// effect 200, the kernel gets 100 and 150. At either end both operands are the same pixel, so this
// suits only kernels that give back, up to rounding, an operand they receive twice.
template <class Kernel>
void BlendOperation::fadeOperand(Kernel kernel, const Map8& source, const Map8& effect, Map8& dst) const {
    // Without fade or gains the kernel gets the bytes themselves and works in integers.
    if (isPlain()) return transformBand(dst, kernel, source, effect);
    const Mixture faded{sourceGain_ * lowerWeight_, effectGain_ * upperWeight_};
    const Mixture first = half_ == Half::Upper ? faded : Mixture{sourceGain_, 0};
    const Mixture second = half_ == Half::Lower ? faded : Mixture{0, effectGain_};
    transformBand(
        dst, [=](Pixel8 s, Pixel8 e) { return kernel(first.of(s, e), second.of(s, e)); }, source, effect);
}

// Fades after the kernel has run, for formulas that would change a pixel combined with itself.
// Multiply with source 100 and effect 200 gives 78; at a blend of 0.25 half of that and half of
// the source make 89.
template <class Kernel>
void BlendOperation::fadeResult(Kernel kernel, const Map8& source, const Map8& effect, Map8& dst) const {
    if (isPlain()) return transformBand(dst, kernel, source, effect);
    // With gains but no fade, the result has weight 1 and nothing else is added.
    const float resultWeight = half_ == Half::Lower ? upperWeight_ : half_ == Half::Upper ? lowerWeight_ : 1;
    const Mixture rest{half_ == Half::Lower ? lowerWeight_ : 0, half_ == Half::Upper ? upperWeight_ : 0};
    const auto blendPixel = [=, sourceGain = sourceGain_, effectGain = effectGain_](Pixel8 sourcePixel,
                                                                                    Pixel8 effectPixel) {
        // The gained operands feed both the kernel and the rest, so the fade ends at the gained
        // source or effect, not at the raw one. The kernel's result is already cut to bytes before
        // it is weighted.
        const Pixel4f s = Pixel4f::fromPixel8(sourcePixel) * sourceGain;
        const Pixel4f e = Pixel4f::fromPixel8(effectPixel) * effectGain;
        return Pixel8::clamped(Pixel4f::fromPixel8(kernel(s, e)) * resultWeight + rest.of(s, e));
    };
    transformBand(dst, blendPixel, source, effect);
}

void BlendOperation::processBand(const Map8& source, const Map8& effect, Map8& dst) {
    if (const LogicOp* op = std::get_if<LogicOp>(&kernel_))
        return fadeResult(blend::Logic{*op, half_ != Half::Neither}, source, effect, dst);

    // Methods that pick or recombine parts of the operands fade an operand; the arithmetic ones
    // fade their result. A new method has to be put in the group that fits its formula.
    switch (std::get<BlendMethod>(kernel_)) {
        case BlendMethod::Luminance: return fadeOperand(blend::luminance, source, effect, dst);
        case BlendMethod::Chroma: return fadeOperand(blend::chroma, source, effect, dst);
        case BlendMethod::Hue: return fadeOperand(blend::hue, source, effect, dst);
        case BlendMethod::Saturation: return fadeOperand(blend::saturation, source, effect, dst);
        case BlendMethod::Value: return fadeOperand(blend::value, source, effect, dst);
        case BlendMethod::Colour: return fadeOperand(blend::colour, source, effect, dst);
        case BlendMethod::Darken: return fadeOperand(blend::darken, source, effect, dst);
        case BlendMethod::Lighten: return fadeOperand(blend::lighten, source, effect, dst);
        case BlendMethod::ChannelMin: return fadeOperand(blend::channelMin, source, effect, dst);
        case BlendMethod::ChannelMax: return fadeOperand(blend::channelMax, source, effect, dst);
        case BlendMethod::Screen: return fadeResult(blend::screen, source, effect, dst);
        case BlendMethod::Multiply: return fadeResult(blend::multiply, source, effect, dst);
        case BlendMethod::Add: return fadeResult(blend::add, source, effect, dst);
        case BlendMethod::Subtract: return fadeResult(blend::subtract, source, effect, dst);
        case BlendMethod::Difference: return fadeResult(blend::difference, source, effect, dst);
        case BlendMethod::Composite: return fadeResult(blend::composite, source, effect, dst);
        case BlendMethod::Extrapolate: return fadeResult(blend::extrapolate, source, effect, dst);
    }
}

void runBlendingStage(const Map8& source, Map8& output, const BlendingSettings& settings, AbortRecord& abort,
                      const Rect& region) {
    ProcessState stage;
    // The stage has a state of its own but shares the caller's abort record.
    stage.abort = &abort;
    const float amount = fromPercent(settings.blendPercent);

    if (settings.methodItem == BlendingSettings::none) return;
    if (settings.methodItem == BlendingSettings::mix) {
        const float sourceWeight = fromPercent((1 - amount) * settings.sourceGainPercent);
        const float effectWeight = fromPercent(amount * settings.effectGainPercent);
        // The output already holds the effect, so weights this close to 0 and 1 need no pass.
        if (std::abs(effectWeight - 1) <= 0.001f && std::abs(sourceWeight) <= 0.001f) return;
        return runStep(stage, region, MixOperation(sourceWeight, effectWeight), source, output, output);
    }

    // The inverse of itemOf(): item 2 is Luminance and item 14 is Difference. The cast checks
    // nothing, so the item must belong to a method.
    const auto method = BlendMethod(settings.methodItem - BlendingSettings::itemOf(BlendMethod{}));
    BlendOperation blend;
    blend.setMethod(method);
    blend.setGains(fromPercent(settings.sourceGainPercent), fromPercent(settings.effectGainPercent));
    // For Composite, whose operands are swapped below, an amount of 0 therefore leaves the effect
    // and 1 the source.
    blend.setBlend(amount);
    // The effect goes over the source, so the operands change places. Gains and blend amount stay with the places.
    if (method == BlendMethod::Composite)
        runStep(stage, region, blend, output, source, output);
    else
        runStep(stage, region, blend, source, output, output);
}

void runProcessAlpha(const Map8& source, Map8& output, AlphaMode mode, AbortRecord& abort) {
    ProcessState stage;
    stage.abort = &abort;
    // AlphaMode::Yes matches neither test, which leaves the effect's own alpha in place.
    if (mode == AlphaMode::No) runStep(stage, output.extent(), CopyAlphaOperation(), source, output);
    if (mode == AlphaMode::Opaque) runStep(stage, output.extent(), SetAlphaGenerator(255), output);
}

}  // namespace qv
