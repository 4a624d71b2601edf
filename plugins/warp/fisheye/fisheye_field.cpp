#include "plugins/warp/fisheye/fisheye_field.h"

namespace qv::fisheye {

void FisheyeField::displaceRun(const WarpRun& run) const {
    applyLaw(run, [fullK = k_, centre = ellipse().centre]<class V>(const EllipsePoints<V>& p, bool lit) {
        // Not (k - 1) w + 1, in which a small k would be lost.
        const V k = fullK * p.strength + (1 - p.strength);
        // The factor is k / (1 + (k - 1) q).
        const V t = p.q * k / (1 - p.q);
        const V factor = t / (p.q * (t + 1));

        const auto inLens = p.q < 1;
        const auto offCentre = p.q >= std::numeric_limits<float>::min();
        const auto moves = inLens & offCentre & (k != 1);
        Displaced<V> result{moves ? centre.x + factor * p.offsetX : p.x, moves ? centre.y + factor * p.offsetY : p.y};
        if (!lit) return result;

        // Flat at the centre and upright on the rim. A magnifying lens bulges; a squeezing one is hollow.
        const V tilt = inLens ? (offCentre ? p.q * factor : 0) : 1;
        const V lean = moves ? (k < 1 ? tilt : -tilt) : 0;
        const auto [outX, outY] = p.outward();
        result.normalX = lean * outX;
        result.normalY = lean * outY;
        result.normalZ = simd::sqrt(simd::max(1 - tilt * tilt, V{}));
        return result;
    });
}

}  // namespace qv::fisheye
