// Redraws a picture: strokes lay ink along its edges and over its shadows, and the ink turns paper into pen colour.
#pragma once

#include <vector>

#include "imaging/operation.h"
#include "plugins/stylise/charcoal/strokes.h"

namespace qv::charcoal {

struct CharcoalSettings {
    StrokeSettings outlines;
    StrokeSettings shading;
    Seeding seeding;
    bool blankFlat;  ///< no hatching in flat areas
    Pixel8 paper;
    Pixel8 pen;
};

/// A stroke may come from anywhere, so all of the drawing is made; only the region of it is painted.
class CharcoalOperation final : public Operation<Map8> {
public:
    explicit CharcoalOperation(const CharcoalSettings& settings) : settings_(settings) {}

private:
    enum class Stage { OutlineNormals, Outlines, ShadeNormals, Shading, Composite };

    void start(const Map8& src, Map8& dst) override;
    void beginStage(const Map8& src, Map8& dst) override;
    void processBand(const Map8& src, Map8& dst) override;
    void finish(const Map8& src, Map8& dst) override;

    void blurTones(float softness, FloatMap& into);
    void findNormals(const FloatMap& tones);
    void drawOutlineStrokes();
    void drawShadeStrokes();
    void composite(Map8& dst) const;

    CharcoalSettings settings_;

    std::vector<Stage> stages_;
    Rect savedRegion_;
    // All lie at the origin, with the destination's size and the source's edge modes.
    FloatMap grey_;  ///< blurred for the shading, once the outlines have their copy
    FloatMap outlineTones_;
    NormalMap normals_;
    FloatMap ink_;
};

}  // namespace qv::charcoal
