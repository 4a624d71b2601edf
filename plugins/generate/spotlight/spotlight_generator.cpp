#include "plugins/generate/spotlight/spotlight_generator.h"

#include <vector>

#include "imaging/random.h"
#include "imaging/simd_maths.h"
#include "plugins/common/straight_colour.h"

namespace qv::spotlight {
namespace {

/// Of half the vertical field of view, which is 30 degrees.
constexpr float viewTangent = 0.2679492f;
constexpr float lampDepth = 100;

constexpr int stripWidth = 64;

/// Turns a strip's intensities into exposures, which run from 0 to 1.
template <int Lanes>
void expose(float* light) {
    for (int i = 0; i < stripWidth; i += Lanes)
        simd::store(light + i, 1 - simd::exp(-simd::load<simd::Floats<Lanes>>(light + i)));
}

/// Calls `work(index, columns)` for each strip of a row.
template <class Work>
void forEachStrip(Interval row, Work work) {
    for (int i = 0, x = row.first; x < row.end; ++i, x += stripWidth)
        work(i, Interval{x, x + stripWidth}.clampedTo(row));
}

}  // namespace

/// The light that some neighbouring pixels have gathered, with each channel in an array of its own for the vector unit.
class SpotlightGenerator::Strip {
public:
    Pixel4f operator[](int i) const { return {a_[i], r_[i], g_[i], b_[i]}; }

    void add(int i, const Pixel4f& light) {
        a_[i] += light.a;
        r_[i] += light.r;
        g_[i] += light.g;
        b_[i] += light.b;
    }

    Strip& operator+=(const Strip& other) {
        for (int i = 0; i < stripWidth; ++i) add(i, other[i]);
        return *this;
    }

private:
    float a_[stripWidth]{}, r_[stripWidth]{}, g_[stripWidth]{}, b_[stripWidth]{};
};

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
    forEachRow([&](int y) {
        forEachStrip(columnRange(), [&](int /*index*/, Interval columns) {
            Strip light;
            addLight(light, columns.first, y, 0, 1);
            develop(light, 1, map.row(columns, y));
        });
    });
}

void SpotlightGenerator::renderRowsFiltered(Map8& map, int raysPerSide) const {
    // The rays along the lower edge of one row are those along the upper edge of the next.
    std::vector<Strip> edge((columnRange().size() + stripWidth - 1) / stripWidth);
    std::optional<int> edgeY;

    forEachRow([&](int y) {
        forEachStrip(columnRange(), [&](int index, Interval columns) {
            Strip light;
            if (edgeY == y)
                light = edge[index];
            else
                addLight(light, columns.first, y, 0, raysPerSide);
            for (int row = 1; row < raysPerSide - 1; ++row) addLight(light, columns.first, y, row, raysPerSide);
            edge[index] = {};
            addLight(edge[index], columns.first, y + 1, 0, raysPerSide);
            develop(light += edge[index], raysPerSide * raysPerSide, map.row(columns, y));
        });
        edgeY = y + 1;
    });
}

void SpotlightGenerator::addLight(Strip& strip, int x, int y, int latticeRow, int raysPerSide) const {
    const float step = 1 / float(std::max(raysPerSide - 1, 1));
    for (int latticeColumn = 0; latticeColumn < raysPerSide; ++latticeColumn) {
        const auto ray = [&](int i) {
            return Vec3{float(x + i - centre_.x) * scaleX() + float(latticeColumn) * step,
                        float(y - centre_.y) + float(latticeRow) * step, focalLength_};
        };
        // Every ray has a dither of its own, whichever band or strip it falls in.
        const std::uint32_t line = noiseHash(std::uint32_t(y) * 9 + latticeRow * 3 + latticeColumn);

        simd::dispatch([&](auto lanes) {
            const LightCone cone = cone_;
            int candidates = 0;
            for (int i = 0; i < stripWidth; ++i) candidates += cone.mayLight(ray(i));
            if (candidates == 0) return;

            float light[stripWidth];
            for (int i = 0; i < stripWidth; ++i) light[i] = cone.intensity(ray(i));
            expose<lanes>(light);
            QV_INDEPENDENT_ITERATIONS
            for (int i = 0; i < stripWidth; ++i) strip.add(i, lightColour(light[i], noiseHash(line + x + i)));
        });
    }
}

Pixel4f SpotlightGenerator::lightColour(float exposure, std::uint32_t randomState) const {
    const float dither = nextRandomUnit(randomState) * 2 - 1;
    const auto mix = [=](float beam, float corona) { return exposure * beam + (1 - exposure) * corona + dither; };
    return perChannel(beam_, corona_, mix) * exposure;
}

void SpotlightGenerator::develop(const Strip& strip, int rayCount, std::span<Pixel8> pixels) const {
    simd::dispatch([&, background = background_, straight = settings_.straightColour] {
        // The background comes in once, whole: summed in ninths it would end a level low.
        for (int i = 0; i < int(pixels.size()); ++i)
            pixels[i] = Pixel8::clamped(straightenColour(background + strip[i] / float(rayCount), straight));
    });
}

}  // namespace qv::spotlight
