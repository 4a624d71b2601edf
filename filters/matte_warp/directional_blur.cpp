#include "filters/matte_warp/directional_blur.h"

#include <array>
#include <vector>

namespace qv {
namespace {

/// A strip is so many neighbouring lines. They advance together, each in a lane.
constexpr int stripLines = 64;
/// Every pixel lies between two lines, so strips share their outer lines.
constexpr int stripPitch = stripLines - 1;
/// Each step of the work takes so many positions at a time, which keeps it in the first-level cache.
constexpr int batchSize = 32;

/// A cut across a strip. Interpolation reads one pixel more than it gives.
using Section = std::array<Pixel8, stripLines + 1>;

template <class Ints>
Ints channelOf(Ints pixels, int channel) {
    return pixels >> 8 * channel & 0xFF;
}

/// The lines, in terms that serve shallow and steep directions alike: a position `u` counts along the axis that is
/// closer to the direction, `v` across it. Line j passes through v = j - u x slope.
struct Lines {
    Lines(const Direction& direction, const Rect& region)
        : steep(direction.isSteep()),
          slope(steep ? direction.inverseSlope : direction.slope),
          shift(steep ? direction.shift().y : direction.shift().x),
          along(steep ? region.y : region.x),
          across(steep ? region.x : region.y) {}

    float rise(int u) const { return float(u) * slope; }

    /// The lines that have a pixel of the region on them or just after them.
    Interval all() const {
        const auto [low, high] = std::minmax({floorToInt(rise(along.first)), floorToInt(rise(along.end - 1))});
        return {across.first + low, across.end + high};
    }

    /// The region's pixels at `u` that belong to the strip from `firstLine` on.
    Interval pixelsAt(int u, int firstLine) const {
        return Interval{0, stripPitch}.shifted(firstLine - floorToInt(rise(u))).clampedTo(across);
    }

    /// Where that strip has any.
    Interval positionsOf(int firstLine) const {
        Interval positions = along;
        while (!positions.empty() && pixelsAt(positions.first, firstLine).empty()) ++positions.first;
        while (!positions.empty() && pixelsAt(positions.end - 1, firstLine).empty()) --positions.end;
        return positions;
    }

    bool steep;
    float slope;
    float shift;
    Interval along, across;
};

/// Lane i of a section stands for the place `first + i x step + fraction`. The sum is rounded lane by lane, but never
/// beyond the whole numbers on either side; so whichever way it goes, the two pixels to mix are neighbours.
struct Places {
    int first, step;
    float fraction;
};

template <int N>
void interpolate(const Section& in, const Places& places, bool filtered, Section& out) {
    using Floats = simd::Floats<N>;
    using Ints = simd::Ints<N>;
    const float fraction = places.fraction;
    const auto whole = float(floorToInt(fraction));
    const auto stride = float(N * places.step);
    Floats base = simd::iota<Floats>() * float(places.step) + float(places.first);

    for (int i = 0; i < stripLines; i += N, base += stride) {
        const Ints before = simd::load<Ints>(&in[i]), after = simd::load<Ints>(&in[i + 1]);
        const Floats place = base + fraction, lower = base + whole;
        Ints result{};
        if (filtered) {
            const Floats weight = place - lower;
            const auto share = [](Ints level, Floats w) { return simd::convert<int>(simd::convert<float>(level) * w); };
            for (int c = 0; c < 4; ++c)
                result |= (share(channelOf(before, c), 1 - weight) + share(channelOf(after, c), weight)) << 8 * c;
        } else {
            result = place + 0.5f >= lower + 1 ? after : before;
        }
        simd::store(&out[i], result);
    }
}

/// A box of 2r + 1 full taps, and one of weight f at each end, sliding along the lines of a strip.
class SlidingBox {
public:
    SlidingBox(float length, int mostPositions)
        : r_((toInt(length + 1) - 1) / 2),
          f_((length - float(2 * r_)) / 2),
          norm_(1 / (float(2 * r_ + 1) + 2 * f_)),
          held_(std::min(2 * r_ + 2, mostPositions)) {}

    /// What must be given to `prime` before the box can slide on to `position`.
    Interval leadIn(int position) const { return {position - r_ - 1, position + r_ + 1}; }
    /// How far the sample that `slide` takes lies ahead of the result it gives.
    int lead() const { return r_ + 1; }

    void reset() {
        sums_ = {};
        primed_ = oldest_ = 0;
    }

    void prime(const Section& samples) {
        for (int c = 0; c < 4; ++c) {
            for (int i = 0; i < stripLines; ++i) sums_[c][i] += samples[i][Channel(c)];
        }
        // A box that is longer than the strip never gets to drop its later samples.
        if (primed_ < held_.size()) held_[primed_++] = samples;
    }

    template <int N>
    void slide(const Section& samples, Section& averages) {
        using Ints = simd::Ints<N>;
        Section& oldest = held_[oldest_];
        const float f = f_, norm = norm_;
        for (int i = 0; i < stripLines; i += N) {
            const Ints leaving = simd::load<Ints>(&oldest[i]), entering = simd::load<Ints>(&samples[i]);
            Ints result{};
            for (int c = 0; c < 4; ++c) {
                const Ints behind = channelOf(leaving, c), ahead = channelOf(entering, c);
                const Ints full = simd::load<Ints>(&sums_[c][i]) - behind;
                simd::store(&sums_[c][i], full + ahead);
                // Rounding moves an average of levels by far less than one, so it needs no limiting.
                const auto average = (simd::convert<float>(full) + f * simd::convert<float>(behind + ahead)) * norm;
                result |= simd::convert<int>(average) << 8 * c;
            }
            simd::store(&oldest[i], entering);
            simd::store(&averages[i], result);
        }
        if (++oldest_ == held_.size()) oldest_ = 0;
    }

private:
    alignas(32) std::array<std::array<int, stripLines>, 4> sums_{};
    int r_;
    float f_, norm_;
    std::vector<Section> held_;  // a ring of the samples in `sums_`
    std::size_t primed_ = 0, oldest_ = 0;
};

/// Takes strips from the source to the destination, a batch of positions at a time. Serves one thread.
class StripBlur {
public:
    StripBlur(const ProcessState& run, const Direction& direction, const Map8& src, Map8& dst)
        : run_(run),
          src_(src),
          dst_(dst),
          lines_(direction, run.region()),
          filtered_(direction.filtered),
          box_(std::max(std::abs(direction.dx), std::abs(direction.dy)), lines_.along.size()) {}

    /// Takes one strip after another, until none is left.
    void directionalBlurWorker(std::atomic<int>& nextStrip) {
        const Interval lines = lines_.all();
        while (!run_.stopped()) {
            const int firstLine = lines.first + stripPitch * nextStrip++;
            if (firstLine >= lines.end) break;
            blur(firstLine);
        }
    }

private:
    void blur(int firstLine) {
        firstLine_ = firstLine;
        const Interval positions = lines_.positionsOf(firstLine);
        box_.reset();
        inBatches(box_.leadIn(positions.first), [&](Interval batch, auto lanes) {
            fetchLineWrapped<lanes>(batch);
            for (int n = 0; n < batch.size(); ++n) box_.prime(samples_[n]);
        });
        inBatches(positions, [&](Interval batch, auto lanes) {
            fetchLineWrapped<lanes>(batch.shifted(box_.lead()));
            for (int n = 0; n < batch.size(); ++n) box_.slide<lanes>(samples_[n], sections_[n]);
            directionalBlurRow<lanes>(batch);
        });
    }

    template <class Work>
    void inBatches(Interval positions, Work work) {
        for (int u = positions.first; u < positions.end && !run_.poll(); u += batchSize)
            simd::dispatch([&](auto lanes) { work(Interval{u, u + batchSize}.clampedTo(positions), lanes); });
    }

    /// Fills `samples_` with the source along the strip's lines.
    template <int N>
    void fetchLineWrapped(Interval batch) {
        std::array<float, batchSize> drop;
        for (int n = 0; n < batch.size(); ++n) {
            const float u = float(batch.first + n) + lines_.shift;
            drop[n] = -(u * lines_.slope);
            read(toInt(filtered_ ? u : u + 0.5f), firstLine_ + floorToInt(drop[n]), sections_[n]);
        }
        for (int n = 0; n < batch.size(); ++n)
            interpolate<N>(sections_[n], {firstLine_, 1, drop[n]}, filtered_, samples_[n]);
    }

    /// Gives the destination its pixels from between the filtered lines in `sections_`.
    template <int N>
    void directionalBlurRow(Interval batch) {
        const auto firstPixel = [&](int u) { return firstLine_ - floorToInt(lines_.rise(u)); };
        for (int n = 0, u = batch.first; u < batch.end; ++n, ++u) {
            // All of a row lies equally far from its steep lines; between shallow ones each pixel finds its own place.
            const int step = lines_.steep ? 0 : 1;
            const Places places{(firstPixel(u) - dst_.yAxis.offset) * step, step, lines_.rise(u)};
            interpolate<N>(sections_[n], places, filtered_, samples_[n]);
        }
        for (int n = 0, u = batch.first; u < batch.end; ++n, ++u) {
            const Interval pixels = lines_.pixelsAt(u, firstLine_);
            write(u, pixels, &samples_[n][pixels.first - firstPixel(u)]);
        }
    }

    void read(int u, int v, Section& section) const {
        if (lines_.steep) return src_.readRow(v, u, section);
        src_.readColumn(u, v, section);
    }

    void write(int u, Interval pixels, const Pixel8* from) {
        if (lines_.steep) {
            std::copy_n(from, pixels.size(), dst_.pixelAt(pixels.first, u));
        } else {
            auto* const top = reinterpret_cast<std::byte*>(dst_.pixelAt(u, pixels.first));
            const std::ptrdiff_t rowBytes = dst_.rowBytes();
            for (int i = 0; i < pixels.size(); ++i) *reinterpret_cast<Pixel8*>(top + i * rowBytes) = from[i];
        }
    }

    const ProcessState& run_;
    const Map8& src_;
    Map8& dst_;
    const Lines lines_;
    const bool filtered_;
    int firstLine_ = 0;
    SlidingBox box_;
    std::array<Section, batchSize> sections_{}, samples_{};
};

}  // namespace

void DirectionalBoxBlur::start(const Map8& /*src*/, Map8& /*dst*/) { nextStrip_ = 0; }

void DirectionalBoxBlur::processBand(const Map8& src, Map8& dst) {
    if (!region().empty()) StripBlur(*this, direction_, src, dst).directionalBlurWorker(nextStrip_);
}

}  // namespace qv
