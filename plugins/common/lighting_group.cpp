/*
 * Declares the lighting controls and turns them into the unit vector, colour, strength and
 * exponent that the warp renderer takes; the controls are added in the order of
 * `lighting::Member`, by which they are read back.
 */
#include "plugins/common/lighting_group.h"

namespace qv {
namespace {

/// Direction 0 is up the frame and 90 to its right; elevation 90 is straight in front of it.
Vec3 lightVector(float direction, float elevation) {
    // Rows grow downwards, so the quarter turn makes direction 0 point to negative y. The defaults
    // of 45 and 45 give about (0.5, -0.5, 0.71).
    const double around = toPreciseRadians(direction - 90), up = toPreciseRadians(elevation);
    return Vec3{float(std::cos(around) * std::cos(up)), float(std::sin(around) * std::cos(up)), float(std::sin(up))}
        .normalised();
}

}  // namespace

void addLightingGroup(ParamList& params, ParamFlag angleFlags) {
    params.beginParamGroup("Lighting");
    params.addCheckboxParam("", "Lighting", false);
    params.addColourParam("Colour", {.alpha = 255, .red = 229, .green = 229, .blue = 229});
    params.addAngleParam("Direction", 45, angleFlags);
    params.addAngleParam("Elevation", 45, angleFlags);
    params.addFixedSliderParam("Strength", 100, {.slider = {0, 200}, .valid = {-5000, 5000}});
    params.addFixedSliderParam("Fall-off", 100, {.slider = {0, 200}, .valid = {0, 5000}});
    params.endParamGroup("Lighting");
}

std::optional<LightingParams> readLighting(const ParamValues& values, int lightingGroup) {
    // The empty result is what tells a caller that there is no light; `EllipseWarp::render` hides
    // the handle on it.
    if (!values.checked(lightingGroup + lighting::Enabled)) return std::nullopt;
    const auto number = [&](lighting::Member member) { return values.number(lightingGroup + member); };
    const Pixel4f colour = Pixel4f::fromPixel8(values.colour(lightingGroup + lighting::Colour));
    // Strength 100 becomes 1, and a negative one keeps its sign. Fall-off is divided by 10 only,
    // so 100 becomes an exponent of 10.
    return LightingParams{.light = lightVector(number(lighting::Direction), number(lighting::Elevation)),
                          .colour = {colour.r, colour.g, colour.b},
                          .strength = number(lighting::Strength) / 100,
                          .exponent = number(lighting::FallOff) / 10};
}

}  // namespace qv
