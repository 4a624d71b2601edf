/*
 * Turns the source picture into amounts of ink, and the ink into colours. The start makes a grey
 * copy, blurs it for the strokes and lists the stages the settings call for; processBand then runs
 * the current stage on its band. Outlines and shading share one map of normals and one of ink, so
 * the outlines have to be drawn before the shading's normals replace theirs.
 */
#include "plugins/stylise/charcoal/charcoal_operation.h"

#include <array>

#include "filters/blur_blend/box_blur.h"
#include "filters/blur_blend/gradient.h"
#include "imaging/copy.h"

namespace qv::charcoal {
namespace {

class GreyOperation final : public Operation<Map8, FloatMap> {
    void processBand(const Map8& src, FloatMap& grey) override {
        transformBand(
            grey, [](Pixel8 p) { return p.greyMean(); }, src);
    }
};

/// The colour for each level of ink.
std::array<Pixel8, 256> inkRamp(Pixel8 paperColour, Pixel8 penColour) {
    const Pixel4f paper = Pixel4f::fromPixel8(paperColour) / 255;
    const Pixel4f pen = Pixel4f::fromPixel8(penColour) / 255;
    std::array<Pixel8, 256> ramp;
    // Level 0 is the paper and 255 the pen. From a paper channel of 255 to a pen channel of 0,
    // level 51 gives 204.
    for (int i = 0; i < 256; ++i) ramp[i] = Pixel8::clamped(paper * 255 + (pen - paper) * 255 * float(i) * oneOver255);
    return ramp;
}

}  // namespace

void CharcoalOperation::start(const Map8& src, Map8& dst) {
    // Set first, so that the early returns below, for an empty region or a failed allocation,
    // leave no stage to run.
    setStageCount(0);
    stages_.clear();
    savedRegion_ = region();
    if (savedRegion_.empty()) return;

    Map sheet(width(), height());
    sheet.copyEdgeModes(src);
    if (!allocate(grey_, sheet) || !allocate(normals_, sheet) || !allocate(ink_, sheet)) return;
    FloatMap greyOnFrame = grey_.view();
    greyOnFrame.copyPlacement(dst);
    runStep(*this, dst.extent(), GreyOperation(), src, greyOnFrame);
    runStep(*this, sheet.extent(), FillGenerator<FloatMap>(0), ink_);

    if (settings_.outlines.drawn) {
        if (!allocate(outlineTones_, sheet)) return;
        blurTones(settings_.outlines.softness, outlineTones_);
        stages_ = {Stage::OutlineNormals, Stage::Outlines};
    }
    if (settings_.shading.drawn) {
        // Blurring in place loses the sharp grey, so this has to follow the outlines' copy.
        if (settings_.shading.softness != 0) blurTones(settings_.shading.softness, grey_);
        // With equal softness the outlines' normals still serve. Drawing both kinds takes five
        // stages at softness 0.5 and 3, but four at 3 and 3.
        const bool sameNormals = settings_.outlines.drawn && settings_.outlines.softness == settings_.shading.softness;
        if (!sameNormals) stages_.push_back(Stage::ShadeNormals);
        stages_.push_back(Stage::Shading);
    }
    stages_.push_back(Stage::Composite);
    setStageCount(int(stages_.size()));
}

void CharcoalOperation::beginStage(const Map8& /*src*/, Map8& dst) {
    if (stages_[stageIndex()] == Stage::Composite) {
        // The ink may leave the origin only now, because the strokes address it from there.
        ink_.copyPlacement(dst);
        clipRegion(dst);
        setRegion(savedRegion_);
    } else {
        setRegion(ink_.extent());
        clipRegion(ink_);
    }
}

void CharcoalOperation::processBand(const Map8& /*src*/, Map8& dst) {
    switch (stages_[stageIndex()]) {
        case Stage::OutlineNormals: return findNormals(outlineTones_);
        case Stage::Outlines: return drawOutlineStrokes();
        case Stage::ShadeNormals: return findNormals(grey_);
        case Stage::Shading: return drawShadeStrokes();
        case Stage::Composite: return composite(dst);
    }
}

void CharcoalOperation::finish(const Map8& /*src*/, Map8& /*dst*/) {
    for (FloatMap* map : {&grey_, &outlineTones_, &ink_}) map->release();
    normals_.release();
}

void CharcoalOperation::blurTones(float softness, FloatMap& into) {
    const float passRadius = softness * oneThird;
    runStep(*this, into.extent(), MapBlur<FloatBox>({passRadius, passRadius}), grey_, into);
}

void CharcoalOperation::findNormals(const FloatMap& tones) {
    const auto normalOf = [](Vec2 differences) {
        // A difference of 20 along x alone gives (-10, 0, 1) and a flatness of 1 / sqrt(101),
        // about 0.0995, just within an outline threshold of 0.1.
        Vec3 n{differences.x * -0.5f, differences.y * -0.5f, 1};
        n /= n.length();
        return Normal{Vec2{n.x, n.y}.normalised(), n.z};
    };
    transformSlopes(*this, normals_, normalOf, tones);
}

void CharcoalOperation::drawOutlineStrokes() {
    Strokes(*this, settings_.outlines, settings_.seeding, outlineTones_, normals_, ink_).drawOutlines();
}

void CharcoalOperation::drawShadeStrokes() {
    Strokes(*this, settings_.shading, settings_.seeding, grey_, normals_, ink_).drawShading(settings_.blankFlat);
}

void CharcoalOperation::composite(Map8& dst) const {
    const std::array<Pixel8, 256> ramp = inkRamp(settings_.paper, settings_.pen);
    // Overlapping strokes can add up to more than 1, and the cap keeps them at the pen's colour:
    // ink of 0.4 takes level 102, ink of 1.7 takes 255.
    transformBand(
        dst, [&ramp](float ink) { return ramp[toLevel(std::min(ink, 1.0f) * 255)]; }, ink_);
}

}  // namespace qv::charcoal
