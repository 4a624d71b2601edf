/*
 * Sweeps the vector exp, log and sinCos against the double-precision library, reading lane 0 of
 * each result.
 */
#include "imaging/simd_maths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::test {
namespace {

using V = simd::Floats<4>;

TEST(SimdMaths, AgreesWithTheMathsLibraryOverTheStatedRanges) {
    for (float t = -1; t <= 1; t += 0.00037f) {
        // Cubing crowds the angles towards zero: t = 0.1 gives 10, t = 1 gives 10000.
        const float power = 87 * t, angle = 10000 * t * t * t;
        const double exact = std::exp(double(power));
        ASSERT_NEAR(simd::exp(simd::splat<V>(power))[0] / exact, 1, 2e-7) << power;

        // Takes the logarithm of the rounded float, so that rounding the input does not count as
        // error.
        const double logarithm = std::log(double(float(exact)));
        ASSERT_NEAR(simd::log(simd::splat<V>(float(exact)))[0], logarithm, 2e-7 * std::abs(logarithm)) << exact;

        const auto [sine, cosine] = simd::sinCos(simd::splat<V>(angle));
        ASSERT_NEAR(sine[0], std::sin(double(angle)), 1e-7) << angle;
        ASSERT_NEAR(cosine[0], std::cos(double(angle)), 1e-7) << angle;
    }
}

}  // namespace
}  // namespace qv::test
