#include "plugins/generate/spotlight/spotlight_generator.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "imaging/random.h"
#include "imaging/simd.h"
#include "plugins/common/straight_colour.h"

namespace qv::spotlight {
namespace {

/// Of half the vertical field of view, which is 30 degrees.
constexpr float viewTangent = 0.2679492f;
constexpr float lampDepth = 100;

/// Room for whole vectors of lanes.
std::size_t paddedForLanes(int count) { return std::size_t(count + 7) / 8 * 8; }

/// A number for each ray, whichever band asks for it.
std::uint32_t raySeed(int x, int y) { return noiseHash(noiseHash(std::uint32_t(y)) + std::uint32_t(x)); }

}  // namespace

void SpotlightGenerator::start(Map8& /*map*/) {
    centre_ = {width() / 2, height() / 2};
    const auto halfHeight = float(std::max(centre_.y, 1));
    focalLength_ = halfHeight / viewTangent;

    const float pixelAtLamp = viewTangent * lampDepth / halfHeight;
    cone_ = LightCone({.position = {pixelAtLamp * settings_.position.x, pixelAtLamp * settings_.position.y, lampDepth},
                       .azimuth = settings_.azimuth,
                       .elevation = settings_.elevation,
                       .halfAngle = settings_.halfAngle,
                       .diameter = 2 * pixelAtLamp * settings_.radius,
                       .softness = settings_.softness,
                       .strength = settings_.strength,
                       .showsDisc = settings_.showsDisc});
}

void SpotlightGenerator::processBand(Map8& map) {
    switch (settings_.filtering) {
        case FilterLevel::Medium: return renderRowsFiltered(map, 2);
        case FilterLevel::High: return renderRowsFiltered(map, 3);
        default: return renderRows(map);
    }
}

void SpotlightGenerator::renderRows(Map8& map) const {
    const Interval columns = columnRange();
    std::vector<float> light(paddedForLanes(columns.size()));
    forEachRow([&](int y) {
        shade(light, columns.first, 1, 0, y, 0);
        const std::span<Pixel8> pixels = map.row(columns, y);
        for (int i = 0; i < int(pixels.size()); ++i) {
            const int x = columns.first + i;
            pixels[i] = light[i] == 0
                            ? Pixel8::fromPixel4f(background_)
                            : Pixel8::clamped(straightenColour(background_ + lightColour(light[i], raySeed(x, y)),
                                                               settings_.straightColour));
        }
    });
}

void SpotlightGenerator::renderRowsFiltered(Map8& map, int raysPerSide) const {
    const Interval columns = columnRange();
    const int steps = raysPerSide - 1;
    const float step = 1 / float(steps);
    const auto rayCount = float(raysPerSide * raysPerSide);

    // The rays lie on a lattice. Those along a pixel's lower edge are those along the upper edge of the pixel below,
    // bit for bit, and with square pixels those along its right edge are those along the left edge of the next.
    const bool sharedColumns = scaleX() == 1;
    const int perPixel = sharedColumns ? steps : raysPerSide;
    const int width = columns.size() * perPixel + int(sharedColumns);
    std::vector<Pixel4f> lattice(std::size_t(width) * raysPerSide);
    const auto latticeRow = [&](int row) { return std::span(lattice).subspan(std::size_t(row) * width, width); };
    std::vector<float> intensities(paddedForLanes(width));
    // Of each lattice row, the points from the first lit one to the last.
    std::vector<Interval> lit(raysPerSide);

    const auto expose = [&](int row, int y, int offsetRow) {
        shade(intensities, columns.first, perPixel, step, y, float(offsetRow) * step);
        const std::span<Pixel4f> light = latticeRow(row);
        lit[row] = {};
        for (int i = 0; i < width; ++i) {
            if (intensities[i] == 0) {
                light[i] = {};
                continue;
            }
            // Each lattice point has a dither of its own, whichever pixel, band or row asks for it.
            const int latticeX = columns.first * perPixel + i, latticeY = y * steps + offsetRow;
            light[i] = lightColour(intensities[i], raySeed(latticeX, latticeY)) / rayCount;
            lit[row] = {lit[row].empty() ? i : lit[row].first, i + 1};
        }
    };

    // Where no ray of a pixel meets light, the sum below is the background.
    const Pixel8 dark = Pixel8::fromPixel4f(background_);
    std::optional<int> lastY;
    forEachRow([&](int y) {
        int firstRow = 0;
        if (lastY == y - 1) {
            std::ranges::copy(latticeRow(steps), latticeRow(0).begin());
            lit[0] = lit[steps];
            firstRow = 1;
        }
        for (int row = firstRow; row < raysPerSide; ++row) expose(row, y, row);
        lastY = y;

        const std::span<Pixel8> pixels = map.row(columns, y);
        for (int i = 0; i < int(pixels.size()); ++i) {
            const Interval points{i * perPixel, i * perPixel + raysPerSide};
            if (std::ranges::none_of(lit,
                                     [&](Interval row) { return row.first < points.end && points.first < row.end; })) {
                pixels[i] = dark;
                continue;
            }
            Pixel4f sum{};
            for (int row = 0; row < raysPerSide; ++row) {
                const Pixel4f* light = &latticeRow(row)[std::size_t(i) * perPixel];
                for (int column = 0; column < raysPerSide; ++column) sum += light[column];
            }
            // The background comes in once, whole: summed in ninths it would end a level low.
            pixels[i] = Pixel8::clamped(straightenColour(sum + background_, settings_.straightColour));
        }
    });
}

void SpotlightGenerator::shade(std::span<float> light, int firstX, int perPixel, float step, int y,
                               float offsetY) const {
    simd::dispatch([&](auto lanes) {
        using Floats = simd::Floats<lanes>;
        const LightCone cone = cone_;
        const float aspect = scaleX(), rayY = float(y) - centre_.y + offsetY;
        for (int i = 0; i + lanes <= int(light.size()); i += lanes) {
            Floats rayX;
            for (int lane = 0; lane < lanes; ++lane) {
                const int point = i + lane, pixel = firstX + point / perPixel;
                rayX[lane] = (float(pixel) - centre_.x) * aspect;
                // A single ray a pixel goes through its corner, with nothing added.
                if (perPixel > 1) rayX[lane] += float(point % perPixel) * step;
            }
            simd::store(&light[i],
                        cone.intensity<Floats>({rayX, simd::splat<Floats>(rayY), simd::splat<Floats>(focalLength_)}));
        }
    });
}

Pixel4f SpotlightGenerator::lightColour(float intensity, std::uint32_t seed) const {
    const float exposure = 1 - std::exp(-intensity);
    // Up to a level either way.
    const float dither = float(nextRandom15(seed) * 2) / 32767 - 1;
    const auto mix = [=](float beam, float corona) { return exposure * beam + (1 - exposure) * corona + dither; };
    return perChannel(beam_, corona_, mix) * exposure;
}

}  // namespace qv::spotlight
