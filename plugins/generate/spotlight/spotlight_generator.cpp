#include "plugins/generate/spotlight/spotlight_generator.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "imaging/random.h"
#include "plugins/common/straight_colour.h"

namespace qv::spotlight {
namespace {

/// Of half the vertical field of view, which is 30 degrees.
constexpr float viewTangent = 0.2679492f;
constexpr float lampDepth = 100;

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
    forEachRow([&](int y) {
        const std::span<Pixel8> pixels = map.row(columns, y);
        for (int i = 0; i < int(pixels.size()); ++i) {
            const int x = columns.first + i;
            const float light = cone_.intensity(ray(x, y, 0, 0));
            pixels[i] = light == 0 ? Pixel8::fromPixel4f(background_)
                                   : Pixel8::clamped(straightenColour(background_ + lightColour(light, raySeed(x, y)),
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

    const auto expose = [&](std::span<Pixel4f> light, int y, int row) {
        for (int i = 0; i < width; ++i) {
            const int x = columns.first + i / perPixel, column = i % perPixel;
            const float intensity = cone_.intensity(ray(x, y, float(column) * step, float(row) * step));
            // Each lattice point has a dither of its own, whichever pixel, band or row asks for it.
            const int latticeX = x * perPixel + column, latticeY = y * steps + row;
            light[i] = intensity == 0 ? Pixel4f{} : lightColour(intensity, raySeed(latticeX, latticeY)) / rayCount;
        }
    };

    std::optional<int> lastY;
    forEachRow([&](int y) {
        int firstRow = 0;
        if (lastY == y - 1) {
            std::ranges::copy(latticeRow(steps), latticeRow(0).begin());
            firstRow = 1;
        }
        for (int row = firstRow; row < raysPerSide; ++row) expose(latticeRow(row), y, row);
        lastY = y;

        const std::span<Pixel8> pixels = map.row(columns, y);
        for (int i = 0; i < int(pixels.size()); ++i) {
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

Vec3 SpotlightGenerator::ray(int x, int y, float offsetX, float offsetY) const {
    return {(float(x) - centre_.x) * scaleX() + offsetX, float(y) - centre_.y + offsetY, focalLength_};
}

Pixel4f SpotlightGenerator::lightColour(float intensity, std::uint32_t seed) const {
    const float exposure = 1 - std::exp(-intensity);
    // Up to a level either way.
    const float dither = float(nextRandom15(seed) * 2) / 32767 - 1;
    const auto mix = [=](float beam, float corona) { return exposure * beam + (1 - exposure) * corona + dither; };
    return perChannel(beam_, corona_, mix) * exposure;
}

}  // namespace qv::spotlight
