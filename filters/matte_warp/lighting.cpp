/*
 * Works out a highlight, `strength` times the dot product of normal and light raised to
 * `exponent`, and adds it to colours. The single normal and the rows share one vector formula, so
 * they follow the same curve.
 */
#include "filters/matte_warp/lighting.h"

#include "filters/matte_warp/lane_sampler.h"
#include "imaging/simd_maths.h"

namespace qv {
namespace {

template <class V>
V brightness(const LightingParams& lighting, V normalX, V normalY, V normalZ) {
    const V facing = normalZ * lighting.light.z + normalY * lighting.light.y + normalX * lighting.light.x;
    const auto lit = facing >= std::numeric_limits<float>::min();
    // The power is taken as exp(exponent * log). Lanes that face away take the log of 1 instead
    // and end at 0.
    return lit ? simd::exp(simd::log(lit ? facing : 1) * lighting.exponent) * lighting.strength : 0;
}

}  // namespace

Vec3 lightingTerm(const LightingParams& lighting, Vec3 normal) {
    using V = simd::Floats<4>;
    return lighting.colour * brightness(lighting, V{normal.x}, V{normal.y}, V{normal.z})[0];
}

void addLighting(const LightingParams& lighting, const ColourRow& colours, Normals normals, Pixel8* out, int count) {
    simd::dispatch([&]<int N>(simd::Lanes<N> width) {
        simd::forEachGroup(width, count, [&, lighting, normals, out](auto group) {
            const auto k = brightness(lighting, group.load(normals.x), group.load(normals.y), group.load(normals.z));
            const auto lit = [&](const std::vector<float>& channel, float light) {
                return simd::clamp(group.load(channel.data()) + k * light, 0, 255);
            };
            // Alpha gets neither light nor limit, so it must arrive within 0 to 255: `pixels`
            // shifts without masking, and 256 would spill into red.
            const lanes::Colours<N> sum{group.load(colours.a.data()), lit(colours.r, lighting.colour.x),
                                        lit(colours.g, lighting.colour.y), lit(colours.b, lighting.colour.z)};
            group.store(out, sum.pixels());
        });
    });
}

}  // namespace qv
