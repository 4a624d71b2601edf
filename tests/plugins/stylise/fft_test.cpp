/*
 * Checks the complex, strided and real transforms against the sum that defines them, and the
 * length chooser against fixed answers and divisibility. noise supplies repeatable input, laneOf
 * lifts one lane out as doubles, and errorOf works out the defining sum for a single output value.
 * The real transforms also get a stricter check: untangled redoes their extra step in float, and
 * the results must then be equal, not merely close. The transforms overwrite their data, so the
 * tests keep the input and hand over a copy.
 */
#include "plugins/stylise/sparkle/fft.h"

#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <random>

#include "plugins/stylise/sparkle/fft_length.h"

namespace qv::sparkle {
namespace {

using Exact = std::complex<double>;

// The length is also the seed, so a given length yields the same values on each run and a failure
// can be repeated.
std::vector<Complex> noise(int count) {
    std::minstd_rand random(count);
    std::uniform_real_distribution<float> uniform(-1, 1);
    std::vector<Complex> values(count);
    for (Complex& z : values) {
        for (int lane = 0; lane < fftLanes; ++lane) z.re[lane] = uniform(random), z.im[lane] = uniform(random);
    }
    return values;
}

Exact laneOf(const Complex& z, int lane) { return {z.re[lane], z.im[lane]}; }

/// How far `actual` is from the sum that defines value `k`, relative to the size of such sums.
double errorOf(Exact actual, FftSign sign, int n, std::int64_t k, const auto& valueAt) {
    Exact sum;
    // k is 64 bits wide, so j * k cannot overflow, and reducing it modulo n first keeps the angle
    // below one turn.
    for (int j = 0; j < n; ++j) sum += valueAt(j) * std::polar(1.0, int(sign) * 2 * std::numbers::pi * (j * k % n) / n);
    // A sum of n random terms grows like the square root of n, so dividing by it lets one
    // tolerance serve short and long lengths alike.
    return std::abs(actual - sum) / std::sqrt(n);
}

TEST(Fft, AgreesWithTheDefinitionAtEveryLengthOfAFrame) {
    for (int n = 1; n < 10000; ++n) {
        if (longestFft % n != 0) continue;
        for (const FftSign sign : {FftSign::Forward, FftSign::Inverse}) {
            const std::vector<Complex> input = noise(n);
            std::vector<Complex> output = input;
            complexFft(sign, n, output.data());
            // The step is more than n / 17, so at most 17 values are checked at any length: n =
            // 100 gives a step of 6 and the values 0, 6, up to 96.
            for (int k = 0; k < n; k += 1 + n / 17) {
                const int lane = k % fftLanes;
                const auto valueAt = [&](int j) { return laneOf(input[j], lane); };
                ASSERT_LT(errorOf(laneOf(output[k], lane), sign, n, k, valueAt), 2e-6) << k << " of " << n;
            }
        }
    }
}

TEST(Fft, TheStridedFormTakesItsColumnsAndNoOthers) {
    constexpr int rows = 30, width = 5;
    const std::vector<Complex> input = noise(rows * width);
    std::vector<Complex> output = input;
    complexFftStrided(FftSign::Forward, rows, 2, width, 2, &output[1]);
    for (int i = 0; i < rows * width; ++i) {
        const auto valueAt = [&](int j) { return laneOf(input[j * width + i % width], 3); };
        // Starting at element 1 with two transforms two apart selects columns 1 and 3 of the five.
        // Columns 0, 2 and 4 must come back exactly as they went in.
        if (i % width % 2 == 1)
            EXPECT_LT(errorOf(laneOf(output[i], 3), FftSign::Forward, rows, i / width, valueAt), 2e-6);
        else
            EXPECT_EQ(laneOf(output[i], 3), laneOf(input[i], 3));
    }
}

TEST(Fft, RealValuesGoToHalfASpectrumAndBack) {
    for (const int n : {2, 4, 6, 16, 90, 1008}) {
        const std::vector<Complex> input = noise(n / 2 + 1);
        // Even-numbered reals lie in the real parts and odd-numbered ones in the imaginary parts,
        // so n reals fill n / 2 elements. The extra element of the buffer is room for spectrum
        // value n / 2.
        const auto valueAt = [&](int j) { return Exact(j % 2 == 0 ? input[j / 2].re[5] : input[j / 2].im[5]); };
        std::vector<Complex> data = input;
        realFftForward(n, data.data());
        for (int k = 0; k <= n / 2; ++k)
            ASSERT_LT(errorOf(laneOf(data[k], 5), FftSign::Forward, n, k, valueAt), 2e-6) << k << " of " << n;
        realFftInverse(n, data.data());
        // The inverse does not scale, so a round trip returns n times the input.
        for (int j = 0; j < n / 2; ++j)
            ASSERT_LT(std::abs(laneOf(data[j], 5) / double(n) - laneOf(input[j], 5)), 2e-6) << j << " of " << n;
    }
}

/// The step between the transform of n / 2 complex values and that of n real ones, on lane 0, with its turns from a
/// recurrence in float. `values` holds the n / 2 complex values and one more.
std::vector<Exact> untangled(std::vector<Complex> values, int n, FftSign sign) {
    const float theta = 6.2831855f / float(n);
    // wpr is cos(theta) - 1, written with the half angle so that a small theta keeps its digits.
    const float wpr = float(-2 * std::pow(std::sin(double(theta) / 2), 2)), wpi = float(std::sin(double(theta)));
    const float forward = sign == FftSign::Forward ? 1 : -1;
    float wr = 1 + wpr, wi = wpi;
    // Values k and n / 2 - k are replaced together, so both are read before either is written. At
    // n = 1008 the last k is 252, its own partner, and the second write stands. Values 0 and n / 2
    // are left to the caller.
    for (int k = 1; k <= n / 4; ++k) {
        const float ar = values[k].re[0], ai = values[k].im[0];
        const float br = values[n / 2 - k].re[0], bi = values[n / 2 - k].im[0];
        const float p = ar - br, q = ai + bi;
        const float tr = p * wi + forward * (q * wr), ti = q * wi - forward * (p * wr);
        values[k].re[0] = tr + (ar + br), values[k].im[0] = ti + (ai - bi);
        values[n / 2 - k].re[0] = (ar + br) - tr, values[n / 2 - k].im[0] = ti - (ai - bi);
        const float oldWr = wr;
        // The grouping of these float operations decides their rounding, which carries on into
        // later turns, so an algebraically equal form could break the exact comparison.
        wr = wr + (wr * wpr - wi * wpi);
        wi = wi * (wpr + 1) + wpi * oldWr;
    }
    std::vector<Exact> lane;
    for (const Complex& z : values) lane.push_back(laneOf(z, 0));
    return lane;
}

std::vector<Exact> lane0(const std::vector<Complex>& values, int count) {
    std::vector<Exact> lane;
    for (int i = 0; i < count; ++i) lane.push_back(laneOf(values[i], 0));
    return lane;
}

TEST(Fft, RealTransformsTurnByTheRecurrenceInFloat) {
    // Long rows show the drift of the recurrence, which saved projects rely on.
    for (const int n : {6, 90, 1008, 4004}) {
        const std::vector<Complex> input = noise(n / 2 + 1);

        std::vector<Complex> halved = input;
        for (Complex& z : halved) z = z * 0.5f;
        complexFft(FftSign::Forward, n / 2, halved.data());
        const float first = halved[0].re[0], second = halved[0].im[0];
        // Element 0 holds the sum of the even reals and the sum of the odd ones. Adding them gives
        // value 0, subtracting gives value n / 2, and the 2 undoes the halving above.
        halved[0].re[0] = 2 * (first + second), halved[0].im[0] = 0;
        halved[n / 2].re[0] = 2 * (first - second), halved[n / 2].im[0] = 0;
        std::vector<Exact> expected = untangled(halved, n, FftSign::Forward);
        std::vector<Complex> actual = input;
        realFftForward(n, actual.data());
        EXPECT_EQ(lane0(actual, n / 2 + 1), expected) << n;

        std::vector<Complex> spectrum = input;
        spectrum[0].re[0] = input[0].re[0] + input[n / 2].re[0],
        spectrum[0].im[0] = input[0].re[0] - input[n / 2].re[0];
        expected = untangled(spectrum, n, FftSign::Inverse);
        // The doubles were widened from floats, so narrowing them again loses nothing.
        for (int k = 0; k < n / 2; ++k)
            spectrum[k].re[0] = float(expected[k].real()), spectrum[k].im[0] = float(expected[k].imag());
        complexFft(FftSign::Inverse, n / 2, spectrum.data());
        actual = input;
        realFftInverse(n, actual.data());
        EXPECT_EQ(lane0(actual, n / 2), lane0(spectrum, n / 2)) << n;
    }
}

TEST(FftLength, IsTheCheapestThatSuffices) {
    EXPECT_EQ(chooseFftLength(100, 200), 105);
    EXPECT_EQ(chooseEvenFftLength(100), 112);
    // The second argument limits the choice. 780 would suffice here, yet 792 is preferred when
    // allowed, so the cheapest length need not be the shortest; a limit of 791 rules it out.
    EXPECT_EQ(chooseFftLength(780, 1560), 792);
    EXPECT_EQ(chooseFftLength(780, 791), 780);
    for (int need = 1; need <= longestFft; need += 1 + need / 50) {
        const int length = chooseEvenFftLength(need);
        ASSERT_TRUE(length >= need && length % 2 == 0 && longestFft % length == 0) << length << " for " << need;
    }
}

}  // namespace
}  // namespace qv::sparkle
