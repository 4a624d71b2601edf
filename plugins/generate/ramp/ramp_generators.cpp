/*
 * Turns each pixel into a position along the ramp, 0 at its start and 1 at its end, and leaves the
 * colour to `RampShader`. Each layout hands `fillBand` a small function of column and row, which
 * it runs over the band a vector of pixels at a time. The linear and polygonal layouts evaluate
 * `RampLine`s; the circular and radial ones first map the pixel into the plane of the unit circle.
 * The polygon's edges must be built in `start` before any band reads them.
 */
#include "plugins/generate/ramp/ramp_generators.h"

#include "plugins/generate/ramp/arctangent.h"

namespace qv::ramp {
namespace {

constexpr float turnsPerRadian = 0.15915494f;

/// A `Matrix3` as one line for each coordinate of its result, taken at the centres of pixels.
class LocalFrame {
public:
    // The matrix multiplies row vectors, so each result coordinate takes its factors from one
    // column, with the translation in row 2.
    explicit LocalFrame(const Matrix3& to)
        : x_{to.m[0][0], to.m[1][0], to.m[2][0]}, y_{to.m[0][1], to.m[1][1], to.m[2][1]} {}

    template <class Floats>
    std::pair<Floats, Floats> at(Floats x, float y) const {
        return {x_.at(x + 0.5f, y + 0.5f), y_.at(x + 0.5f, y + 0.5f)};
    }

private:
    RampLine x_, y_;
};

/// The gradient of a value that grows by 1 over `step`; none for no step.
Vec2 slopeAlong(Vec2 step) {
    const float lengthSquared = Vec3::fromVec2(step).lengthSquared();
    // Dividing by the squared length makes the value grow by exactly 1 over the step: for (30, 40)
    // the slope is (0.012, 0.016), and 30 * 0.012 + 40 * 0.016 = 1.
    return lengthSquared == 0 ? Vec2::zero : Vec2{step.x / lengthSquared, step.y / lengthSquared};
}

}  // namespace

// The order matters: the centre moves to the origin, x is scaled to square pixels, the rotation is
// undone, and only then do the radii divide along the ellipse's own axes. A zero radius gives an
// infinite factor; the shader accepts positions that are not finite.
Matrix3 RampEllipse::toUnitCircle(float pixelAspect) const {
    return Matrix3()
        .translate(-centre.x, -centre.y)
        .scale(pixelAspect, 1)
        .rotate(-rotation)
        .scale(1 / radii.x, 1 / radii.y);
}

void RampPolygon::buildEdges(float pixelAspect) {
    sides = clampInt(sides, fewestSides, mostSides);
    const Matrix3 local = ellipse.toUnitCircle(pixelAspect);
    const float step = 2 * pi / float(sides);
    // The corners lie on the unit circle, so the sides are nearer the centre, at the cosine of
    // half a step: about 0.707 for a square.
    const float apothem = Vec2::fromAngle(step * 0.5f).x;
    float angle = -pi / 2;
    for (RampLine& edge : std::span(edges).first(sides)) {
        const Vec2 slope = slopeAlong(Vec2::fromAngle(angle) * apothem);
        // Folds the matrix into the slope, so that an edge takes frame coordinates directly and
        // needs no transform for each pixel.
        const auto term = [&](int row) { return local.m[row][0] * slope.x + local.m[row][1] * slope.y; };
        edge = {term(0), term(1), term(2)};
        angle += step;
    }
}

template <class Position>
void RampGenerator::fillBand(Map8& map, Position positionAt) const {
    const Interval columns = columnRange();
    forEachRow([&](int y) {
        simd::dispatch([&]<int N>(simd::Lanes<N>) {
            // Local copies: the compiler cannot tell that storing pixels leaves the originals alone.
            const Position position = positionAt;
            const auto [first, end] = columns;
            RampShader<N> shader(settings_, first, y);
            Pixel8* const row = map.pixelAt(first, y);
            for (int x = first; x < end; x += N) {
                const auto pixels = shader.next(position(simd::iota<simd::Floats<N>>() + float(x), float(y)));
                // The last vector may run past the band, so only its remaining pixels are copied:
                // 10 columns with N = 4 are two full stores and then 2 pixels.
                if (end - x >= N)
                    simd::store(row + (x - first), pixels);
                else
                    std::memcpy(row + (x - first), &pixels, std::size_t(end - x) * sizeof(Pixel8));
            }
        });
    });
}

DirectionalRamp::DirectionalRamp(const RampSettings& settings, Vec2 start, Vec2 stop) : RampGenerator(settings) {
    const Vec2 slope = slopeAlong(stop - start);
    // The constant makes the value 0 at `start`. From (10, 0) to (50, 0) the line is 0.025 * x -
    // 0.25, which gives 0.5 at x = 30.
    line_ = {slope.x, slope.y, -(slope.x * start.x + slope.y * start.y)};
}

void DirectionalRamp::processBand(Map8& map) {
    fillBand(map, [line = line_](auto x, float y) { return line.at(x, y); });
}

void CircularRamp::processBand(Map8& map) {
    fillBand(map, [local = LocalFrame(ellipse_.toUnitCircle(scaleX()))](auto x, float y) {
        const auto [qx, qy] = local.at(x, y);
        return simd::sqrt(qx * qx + qy * qy);
    });
}

void RadialRamp::processBand(Map8& map) {
    fillBand(map, [local = LocalFrame(ellipse_.toUnitCircle(scaleX()))](auto x, float y) {
        const auto [qx, qy] = local.at(x, y);
        // Converts radians to turns and moves the range up by half: -pi becomes 0, 0 becomes 0.5
        // and pi becomes 1.
        return arctangent(qx, qy) * turnsPerRadian + 0.5f;
    });
}

void PolygonalRamp::processBand(Map8& map) {
    fillBand(map, [edges = std::span(polygon_.edges).first(polygon_.sides)](auto x, float y) {
        decltype(x) farthest{};
        // The largest edge value belongs to the side that the pixel lies towards, so it reaches 1
        // exactly on the outline and passes 1 outside it.
        for (const RampLine& edge : edges) farthest = simd::max(edge.at(x, y), farthest);
        return farthest;
    });
}

}  // namespace qv::ramp
