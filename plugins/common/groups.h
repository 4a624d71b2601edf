// The groups of parameters that many effects share: how each is declared, and how it is read.
//
// A group is known by the index of its opening parameter.
#pragma once

#include "filters/blur_blend/blend.h"
#include "host/effect.h"
#include "host/param_list.h"
#include "host/param_values.h"

namespace qv {

// ---- The frame of every list

/// The banner, and the opening of "Controls". An effect's own parameters start at index 3.
void beginControls(ParamList& params);
/// Closes "Controls", adds the "Viewer" and finishes the list.
[[nodiscard]] HostError finishWithViewer(ParamList& params);

// ---- "Source Crops" and "Matte Crops"

/// Offsets from the group's index.
namespace crops {
enum Member { XMethod = 1, YMethod, EdgeColour, EdgeColourAlpha, Left, Right, Bottom, Top };
}

/// How a percentage of a map's size becomes a column or a row, in float. Saved projects rely on each effect's own
/// way, since each falls just short of a whole pixel at percentages of its own (1 - 80 / 100 of 540 rows is row 107).
enum class CropPercent {
    Divided,     ///< columns w x p / 100, rows h x (1 - p / 100)
    ShareFirst,  ///< columns p / 100 x w, rows as with `Divided`
    AsFactor,    ///< columns p x 0.01 x w, rows h x (1 - p x 0.01)
    WidthFirst,  ///< columns w x p x 0.01, rows as with `AsFactor`
};

void addCropsGroup(ParamList& params, const char* name, EdgeMode initial);

constexpr ColourAlphaPair edgeColourPair(int cropsGroup) {
    return {cropsGroup + crops::EdgeColour, cropsGroup + crops::EdgeColourAlpha};
}

/// Gives `map` the group's crop window, edge modes and edge colour.
void applyCrops(const ParamValues& values, int cropsGroup, Map8& map, CropPercent percent);

/// A colour and, right after it, the slider that shows its alpha. List the two in the effect's `colourAlphaPairs`.
void addColourWithAlpha(ParamList& params, const char* name, const char* alphaName, HostColour initial);

// ---- "Process Alpha" and "Blending"

void addProcessAlphaParam(ParamList& params, AlphaMode initial = AlphaMode::Opaque);

struct BlendingOptions {
    int initialItem = BlendingSettings::none;
    bool offersComposite = false;
};

void addBlendingGroup(ParamList& params, const BlendingOptions& options = {});
BlendingSettings readBlending(const ParamValues& values, int blendingGroup);

// ---- Mattes

/// The popup behind `MatteChannel`.
void addMatteChannelParam(ParamList& params, const char* name = "Matte Channel");

// ---- "Aspect"

/// Shrinks one of two equal radii: an aspect of -1 leaves only the vertical one, +1 only the horizontal one.
inline Vec2 splitByAspect(float radius, float aspect) {
    return {aspect < 0 ? radius * (1 - std::min(-aspect, 1.0f)) : radius,
            aspect > 0 ? radius * (1 - std::min(aspect, 1.0f)) : radius};
}

}  // namespace qv
