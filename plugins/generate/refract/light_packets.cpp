#include "plugins/generate/refract/light_packets.h"

#include <utility>

namespace qv::refract {
namespace {

template <int Lanes>
Range verticalRange(const PointBatch& slopes, Range soFar) {
    using Floats = simd::Floats<Lanes>;
    auto least = simd::splat<Floats>(soFar.min);
    auto most = simd::splat<Floats>(soFar.max);
    for (int i = 0; i < batchSize; i += Lanes) {
        least = simd::min(least, simd::load<Floats>(slopes.y + i));
        most = simd::max(most, simd::load<Floats>(slopes.y + i));
    }
    for (int i = 0; i < Lanes; ++i) soFar = {std::min<float>(soFar.min, least[i]), std::max<float>(soFar.max, most[i])};
    return soFar;
}

}  // namespace

PacketTracer::PacketTracer(const VectorMap& slopes, int samples) : slopes_(slopes), samples_(samples) {
    for (int pixels = 0; pixels <= batchSize; ++pixels) skipPixels_[pixels] = RandomSkip(pixels * 2 * samples);
}

PointBatch PacketTracer::slopesFrom(int x, int y) const {
    Vec2 row[batchSize];
    slopes_.readRow(x, y, row);
    PointBatch slopes;
    for (int i = 0; i < batchSize; ++i) slopes.set(i, row[i]);
    return slopes;
}

LightPacket PacketTracer::survey(Interval columns, int y, std::uint32_t& jitterState) const {
    const std::uint32_t firstState = std::exchange(jitterState, skipPixels_[columns.size()](jitterState));

    Range deflection = Range::empty;
    simd::dispatch([&](auto lanes) {
        for (const int dy : {0, 1}) {
            for (const int dx : {0, 1})
                deflection = verticalRange<lanes>(slopesFrom(columns.first + dx, y + dy), deflection);
        }
    });
    // Up to here, the rounding of a ray's 16 steps at most moves it by a small part of a pixel.
    constexpr float farthest = 0x1p15f;
    if (deflection.min < -farthest || deflection.max > farthest) return {firstState, {0, slopes_.height()}};

    // Rounding is good for a row either way; jitter and a ray's lower cells for two more below.
    const Interval rows{y + floorToInt(deflection.min) - 1, y + floorToInt(deflection.max) + 4};
    return {firstState, rows.shifted(slopes_.yAxis.resolve(rows.first) - rows.first)};
}

void PacketTracer::trace(const LightPacket& packet, Interval columns, int y, Splatter& floor) const {
    if (samples_ == 1)
        traceSingleRays(columns, y, floor);
    else
        traceJitteredRays(packet.jitterState, columns, y, floor);
}

/// A single ray lights a single cell.
void PacketTracer::traceSingleRays(Interval columns, int y, Splatter& floor) const {
    const auto cell = [](int from, float slope) { return float(toInt(limitCoordinate(float(from) + slope))); };
    PointBatch rays;
    simd::dispatch([&] {
        const PointBatch slopes = slopesFrom(columns.first, y);
        for (int i = 0; i < batchSize; ++i) rays.set(i, {cell(columns.first + i, slopes[i].x), cell(y, slopes[i].y)});
    });
    floor.add(rays, columns.size(), 1);
}

/// A pixel's rays form a grid between the deflections at its four corners, and each row of the grid has its own jitter.
void PacketTracer::traceJitteredRays(std::uint32_t jitterState, Interval columns, int y, Splatter& floor) const {
    simd::dispatch([&, x = columns.first, y, jitterState, samples = samples_] {
        const float spacing = 1 / float(samples);
        const PointBatch upperLeft = slopesFrom(x, y), upperRight = slopesFrom(x + 1, y);
        const PointBatch lowerLeft = slopesFrom(x, y + 1), lowerRight = slopesFrom(x + 1, y + 1);

        PointBatch left, right, rays, steps;
        std::uint32_t states[batchSize];
        for (int i = 0; i < batchSize; ++i) {
            // Both ends start from the pixel's own corner; saved projects rely on that look.
            const Vec2 pixel{float(x + i), float(y)};
            left.set(i, pixel + upperLeft[i]);
            right.set(i, pixel + upperRight[i]);
            states[i] = skipPixels_[i](jitterState);
        }
        for (int row = 0; row < samples; ++row) {
            for (int i = 0; i < batchSize; ++i) {
                const Vec2 jitter{nextRandomUnit(states[i]), nextRandomUnit(states[i])};
                rays.set(i, left[i] + jitter * spacing);
                steps.set(i, (right[i] - left[i]) * spacing);
                left.set(i, left[i] + (lowerLeft[i] - upperLeft[i]) * spacing);
                right.set(i, right[i] + (lowerRight[i] - upperRight[i]) * spacing);
            }
            for (int column = 0; column < samples; ++column) {
                floor.add(rays, columns.size(), 1 / float(samples * samples));
                for (int i = 0; i < batchSize; ++i) rays.set(i, rays[i] + steps[i]);
            }
        }
    });
}

}  // namespace qv::refract
