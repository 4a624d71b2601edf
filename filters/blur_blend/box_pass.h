// One pass of a box with a fractional radius along a line, in the three kinds of arithmetic that effects rely on.
#pragma once

#include <cstdint>
#include <type_traits>

#include "imaging/pixel_map.h"
#include "imaging/simd.h"

namespace qv {

/// A box of radius r + f has 2r + 1 full taps and one of weight f at each end.
struct BoxShape {
    explicit BoxShape(float radius) : r(toInt(radius)), f(radius - float(r)) {}

    bool hasFraction() const { return f != 0; }
    /// How far one pass reads beyond what it writes, and one to spare.
    int margin() const { return r + hasFraction() + 1; }

    int r;
    float f;
};

/// 16.16 arithmetic, rounded half up. Exact, so the result does not depend on where a pass starts.
class FixedPointBox : public BoxShape {
public:
    using Value = std::int32_t;

    // The norm is truncated, which darkens very wide blurs a little. Saved projects rely on that look.
    explicit FixedPointBox(float radius)
        : BoxShape(radius), norm_(toInt(1 / (2.0 * r + 1 + 2.0 * f) * 65536)), fractionWeight_(toInt(f * 65536.0)) {}

    // For values up to 255, sum x norm is at most 255 x 65536.
    Value average(Value sum) const { return (sum * norm_ + 32768) >> 16; }
    Value average(Value sum, Value ends) const { return average((ends * fractionWeight_ >> 16) + sum); }

private:
    std::int32_t norm_;
    std::int32_t fractionWeight_;
};

/// Float weights, and products formed in `Product`; integer values are truncated.
template <class V, class Product>
class WeightedBox : public BoxShape {
public:
    using Value = V;

    // The weight is rounded only once: its last bit decides whether truncation costs a flat area a level in each pass.
    explicit WeightedBox(float radius) : BoxShape(radius), w_(float(1 / (2.0 * r + 1 + 2.0 * f))) {}

    Value average(Value sum) const { return narrow(Product(sum) * w_); }
    Value average(Value sum, Value ends) const { return narrow((Product(ends) * f + Product(sum)) * w_); }

private:
    static Value narrow(Product value) {
        if constexpr (std::is_integral_v<Value>)
            return toInt(value);
        else
            return value;
    }

    float w_;
};

using TruncatingBox = WeightedBox<std::int32_t, double>;
using FloatBox = WeightedBox<float, float>;

/// One position of many lines. They are blurred side by side, each in a lane, whichever way they run in the picture.
template <class Value, int Lanes>
struct alignas(32) LineBundle {
    Value lane[Lanes];
};

/// Writes `out[p]` for all `positions` from the one-row map `in`, which is read through its edge mode. A running sum
/// keeps the cost of a position the same at any radius.
template <class Box, class Bundle>
void boxBlurLine(const Box& sharedBox, const PixelMap<Bundle>& in, Interval positions, Bundle* out) {
    const auto runAt = [&](int position) {
        const PixelRun<Bundle> run = in.rowSpan(position, 0);
        return run.pixels ? run : PixelRun<Bundle>{&in.edgeColour(), 0, run.count};
    };
    const auto slide = [&](auto withFraction) {
        constexpr int lanes = std::extent_v<decltype(Bundle::lane)>;
        const Box box = sharedBox;
        const int behind = box.r + withFraction;

        typename Box::Value sum[lanes] = {};
        for (int t = positions.first - behind, end = positions.first + box.r + 1; t < end;) {
            const PixelRun<Bundle> taps = runAt(t);
            const int count = std::min(taps.count, end - t);
            for (int n = 0; n < count; ++n) {
                for (int i = 0; i < lanes; ++i) sum[i] += taps.pixels[n * taps.step].lane[i];
            }
            t += count;
        }

        for (int p = positions.first; p < positions.end;) {
            const PixelRun<Bundle> leaving = runAt(p - behind);
            const PixelRun<Bundle> entering = runAt(p + box.r + 1);
            const int count = std::min({positions.end - p, leaving.count, entering.count});
            for (int n = 0; n < count; ++n) {
                const auto* left = leaving.pixels[n * leaving.step].lane;
                const auto* right = entering.pixels[n * entering.step].lane;
                auto* result = out[p + n].lane;
                // Left to itself, GCC unrolls a loop of 16 lanes first, and then finds no loop to vectorise.
                QV_INDEPENDENT_ITERATIONS
#pragma GCC unroll 4
                for (int i = 0; i < lanes; ++i) {
                    if constexpr (withFraction) {
                        const auto whole = sum[i] - left[i];
                        sum[i] = whole + right[i];
                        result[i] = box.average(whole, left[i] + right[i]);
                    } else {
                        const auto whole = sum[i];
                        sum[i] = whole + right[i] - left[i];
                        result[i] = box.average(whole);
                    }
                }
            }
            p += count;
        }
    };
    if (sharedBox.hasFraction())
        simd::dispatch([&] { slide(std::true_type{}); });
    else
        simd::dispatch([&] { slide(std::false_type{}); });
}

}  // namespace qv
