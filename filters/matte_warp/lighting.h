// The highlight that a lit warp adds to its picture.
#pragma once

#include "filters/matte_warp/sample_runs.h"
#include "filters/matte_warp/warp_field.h"

namespace qv {

struct LightingParams {
    /// A unit vector towards the light.
    Vec3 light = Vec3::unitZ;
    /// Red, green and blue, from 0 to 255.
    Vec3 colour{};
    float strength = 1;
    /// Not negative. The larger, the tighter the highlight.
    float exponent = 1;

    void setColour(float red, float green, float blue) { colour = {red, green, blue}; }
};

/// What a surface adds to red, green and blue; nothing where it faces away from the light.
Vec3 lightingTerm(const LightingParams& lighting, Vec3 normal);

/// Adds that term to each of `count` colours, and limits the sums to bytes.
void addLighting(const LightingParams& lighting, const ColourRow& colours, Normals normals, Pixel8* out, int count);

}  // namespace qv
