// A digital line from a centre through a target and beyond, whose steps can be found without walking it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "imaging/map.h"
#include "imaging/simd.h"

namespace qv::shafts {

/// Step k lies k pixels from the centre along the major axis, and k x minor / major, rounded, along the other.
/// Coordinates stay below 2^18.
class Ray {
public:
    /// One coordinate of N successive steps. It moves on as Bresenham's walk does, but N steps at a time.
    template <int N>
    class Cursor {
    public:
        using Ints = simd::Ints<N>;

        Cursor(int start, int delta, int major, int step)
            : sign_(delta < 0 ? -1 : 1), divisor_(2 * std::max(major, 1)) {
            const int rate = 2 * std::abs(delta);
            const std::int64_t dividend = std::int64_t{step} * rate + major;
            // These stay below 2^23, where dividing floats truncates to the right quotient.
            const Ints rests = int(dividend % divisor_) + simd::iota<Ints>() * rate;
            const Ints carries = simd::convert<int>(simd::convert<float>(rests) / float(divisor_));
            coordinates_ = start + sign_ * (int(dividend / divisor_) + carries);
            rests_ = rests - carries * divisor_;
            stride_ = sign_ * (N * rate / divisor_);
            restStride_ = N * rate % divisor_;
        }

        Ints next() {
            const Ints present = coordinates_;
            rests_ += restStride_;
            const Ints carries = rests_ >= divisor_;
            rests_ -= carries & divisor_;
            coordinates_ += stride_ + (carries & sign_);
            return present;
        }

    private:
        Ints coordinates_, rests_;
        int sign_, divisor_, stride_, restStride_;
    };

    Ray(Point centre, Point target)
        : centre_(centre),
          delta_{target.x - centre.x, target.y - centre.y},
          major_(std::max(std::abs(delta_.x), std::abs(delta_.y))) {}

    Point delta() const { return delta_; }

    template <int N>
    Cursor<N> columnsFrom(int step) const {
        return {centre_.x, delta_.x, major_, step};
    }
    template <int N>
    Cursor<N> rowsFrom(int step) const {
        return {centre_.y, delta_.y, major_, step};
    }

    /// The steps that lie in `area`. A ray to its own centre has step 0 only.
    Interval clipRay(const Rect& area) const {
        const Interval steps = stepsWithin(area.x.shifted(-centre_.x), delta_.x);
        return stepsWithin(area.y.shifted(-centre_.y), delta_.y).clampedTo(steps).clampedTo({0, major_ ? endless : 1});
    }

private:
    static constexpr int endless = std::numeric_limits<int>::max();

    /// `offsets` count from the centre, along the axis on which the target is `delta` away.
    Interval stepsWithin(Interval offsets, int delta) const {
        if (delta < 0) offsets = {1 - offsets.end, 1 - offsets.first};
        const auto firstToReach = [&](std::int64_t offset) {
            if (offset <= 0) return 0;
            if (delta == 0) return endless;
            const std::int64_t divisor = 2 * std::abs(delta);
            return int(std::min<std::int64_t>(((2 * offset - 1) * major_ + divisor - 1) / divisor, endless));
        };
        return {firstToReach(offsets.first), firstToReach(offsets.end)};
    }

    Point centre_;
    Point delta_;
    int major_;
};

}  // namespace qv::shafts
