#include "plugins/stylise/shimmer/haze_field.h"

#include <cmath>

#include "filters/blur_blend/box_blur.h"
#include "filters/matte_warp/lane_sampler.h"
#include "imaging/copy.h"
#include "imaging/random.h"

namespace qv::shimmer {
namespace {

/// Each has four times the impulses of the one before, half its wavelength and speed, and an eighth of its amplitude.
struct Octave {
    std::uint32_t randomState;  ///< before its first impulse
    int impulseCount;
    float amplitude;
    Vec2 blurRadius;
    float drift, jitter;  ///< how far the slowest impulse has come: with all the others, and at most on its own
    Vec2 direction;
};

constexpr int drawsPerImpulse = 5;

std::vector<Octave> planOctaves(const HazeSettings& haze, const Map& field) {
    constexpr float shortestWavelength = 0.1f;
    const std::int64_t mostImpulses = std::int64_t{field.width()} * field.height() / 2;
    const float scale = haze.downsample;

    std::vector<Octave> octaves;
    std::uint32_t state = haze.seed;
    std::int64_t count = haze.waveCount;
    for (float frequency = 1; std::ssize(octaves) < haze.layers; frequency *= 2, count *= 4) {
        const float wavelength = haze.wavelength / frequency;
        if (wavelength < shortestWavelength) break;
        count = std::min(count, mostImpulses);
        octaves.push_back({.randomState = state,
                           .impulseCount = int(count),
                           .amplitude = 100 * scale * scale * wavelength * wavelength / frequency,
                           .blurRadius = haze.aspect * scale * wavelength,
                           .drift = haze.speed * scale * haze.time / frequency,
                           .jitter = haze.franticness * scale * haze.time / frequency,
                           .direction = Vec2::fromAngle(haze.angle)});
        state = RandomSkip(std::uint32_t(count) * drawsPerImpulse)(state);
    }
    return octaves;
}

/// Clears a height field that wraps, and adds an octave's impulses. Every band goes through all of them and keeps what
/// falls on its rows, so each height is summed in the same order however many bands there are.
class ImpulseGenerator final : public Generator<FloatMap> {
public:
    explicit ImpulseGenerator(const Octave& octave) : octave_(octave) {}

private:
    static constexpr int batchSize = 1024;
    /// From here on a float is a whole number.
    static constexpr float fractionless = 0x1p24f;

    struct Batch {
        float x[batchSize], y[batchSize];
        int selected[batchSize];
    };

    void processBand(FloatMap& heights) override {
        const Interval rows = threadBand();
        if (rows.empty()) return;
        forEachRow([&](int y) { std::fill_n(heights.pixelAt(0, y), width(), 0.0f); });

        std::uint32_t state = octave_.randomState;
        Batch batch;
        for (int first = 0; first < octave_.impulseCount && !poll(); first += batchSize) {
            placeBatch(state, batch);
            for (const int i : selectForBand(batch, heights.yAxis, rows)) {
                if (first + i >= octave_.impulseCount) break;
                addImpulse(heights, rows, {batch.x[i], batch.y[i]}, i % 2 ? octave_.amplitude : -octave_.amplitude);
            }
        }
    }

    /// With the state at which each impulse begins known beforehand, they can be drawn side by side.
    void placeBatch(std::uint32_t& state, Batch& batch) const {
        constexpr RandomSkip skipImpulse(drawsPerImpulse);
        std::uint32_t states[batchSize];
        for (std::uint32_t& start : states) start = std::exchange(state, skipImpulse(state));
        simd::dispatch([&, octave = octave_, size = Vec2{float(width()), float(height())}] {
            for (int i = 0; i < batchSize; ++i) {
                const Vec2 position = placeImpulse(octave, size, states[i]);
                batch.x[i] = position.x;
                batch.y[i] = position.y;
            }
        });
        // The farthest an impulse can be: its start, its jitter at the fastest pace, and its drift at that pace.
        const float reach = float(std::max(width(), height())) + 2 * (octave_.jitter + std::abs(octave_.drift));
        if (reach < fractionless) return;
        for (int i = 0; i < batchSize; ++i) {
            batch.x[i] = wrapFar(batch.x[i], float(width()));
            batch.y[i] = wrapFar(batch.y[i], float(height()));
        }
    }

    /// An impulse travels on for as long as the clip lasts, and the field wraps. So far out that a float has no
    /// fraction left, the coordinate is wrapped into the field, exactly, rather than stopped at a limit.
    static float wrapFar(float x, float size) {
        if (std::abs(x) < fractionless) return x;
        if (!std::isfinite(x)) return 0;
        const float inside = std::fmod(x, size);
        return inside < 0 ? inside + size : inside;
    }

    static Vec2 placeImpulse(const Octave& octave, Vec2 size, std::uint32_t state) {
        constexpr float unit = 1.0f / 32767;
        const auto upTo = [&](float end) { return float(nextRandom15(state)) * end * unit; };
        const auto aroundZero = [&] { return upTo(1) - 0.5f; };

        const Vec2 start{upTo(size.x), upTo(size.y)};
        const float haste = 2 * aroundZero();
        const float pace = haste * haste + 1;
        const Vec2 wander{aroundZero(), aroundZero()};
        const Vec2 position = wander * (pace * octave.jitter) + start + octave.direction * (pace * octave.drift);
        return position;
    }

    /// The impulses that touch a row of `band`, in their order. They fall at random, so a branch would often miss.
    static std::span<const int> selectForBand(Batch& batch, const Axis& yAxis, Interval band) {
        int* end = batch.selected;
        simd::dispatch([&, band]<int N>(simd::Lanes<N>) {
            const lanes::Edges<N> edges(yAxis);
            const auto inBand = [&](simd::Ints<N> row) { return (row >= band.first) & (row < band.end); };
            for (int first = 0; first < batchSize; first += N) {
                const auto rows = edges.around(simd::floorToInt(simd::load<simd::Floats<N>>(batch.y + first)));
                const simd::Ints<N> touches = (inBand(rows.lower) | inBand(rows.upper)) & 1;
                for (int lane = 0; lane < N; end += touches[lane++]) *end = first + lane;
            }
        });
        return {batch.selected, end};
    }

    /// Shares `height` among the four nearest pixels.
    static void addImpulse(FloatMap& heights, Interval band, Vec2 position, float height) {
        const int left = floorToInt(position.x), top = floorToInt(position.y);
        const Axis::Neighbours columns = heights.xAxis.neighbours(left), rows = heights.yAxis.neighbours(top);
        const Vec2 fraction = position - Vec2{float(left), float(top)};
        const auto addToColumn = [&](int column, float share) {
            if (band.contains(rows.lower)) *heights.pixelAddress(column, rows.lower) += share * (1 - fraction.y);
            if (band.contains(rows.upper)) *heights.pixelAddress(column, rows.upper) += share * fraction.y;
        };
        addToColumn(columns.lower, height * (1 - fraction.x));
        addToColumn(columns.upper, height * fraction.x);
    }

    Octave octave_;
};

constexpr Vec2 slope(float here, float right, float below) { return {right - here, below - here}; }

class ForwardGradientOperation final : public Operation<FloatMap, VectorMap> {
    void processBand(const FloatMap& heights, VectorMap& field) override {
        const auto write = [](float here, float right, float below) { return slope(here, right, below); };
        transformBand(field, write, heights, heights.viewAhead(1, 0), heights.viewAhead(0, 1));
    }
};

class ForwardGradientAddOperation final : public Operation<FloatMap, VectorMap> {
    void processBand(const FloatMap& heights, VectorMap& field) override {
        const auto add = [](Vec2 sum, float here, float right, float below) { return sum + slope(here, right, below); };
        transformBand(field, add, field, heights, heights.viewAhead(1, 0), heights.viewAhead(0, 1));
    }
};

}  // namespace

void HazeGenerator::start(VectorMap& field) {
    const std::vector<Octave> octaves = planOctaves(settings_, field);
    if (octaves.empty()) return runStep(*this, FillGenerator<VectorMap>(Vec2::zero), field);

    FloatMap heights;
    if (!allocate(heights, field)) return;
    heights.setEdgeModes(EdgeMode::Wrap, EdgeMode::Wrap);
    for (const Octave& octave : octaves) {
        runStep(*this, ImpulseGenerator(octave), heights);
        runStep(*this, MapBlur<FloatBox>(octave.blurRadius), heights, heights);
        if (&octave == &octaves.front())
            runStep(*this, ForwardGradientOperation(), heights, field);
        else
            runStep(*this, ForwardGradientAddOperation(), heights, field);
    }
}

}  // namespace qv::shimmer
