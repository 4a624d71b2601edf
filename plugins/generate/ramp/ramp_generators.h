// The four layouts of a gradient. Each says where a pixel lies along the ramp; the shader does the rest.
#pragma once

#include "imaging/matrix.h"
#include "imaging/operation.h"
#include "plugins/generate/ramp/ramp_shader.h"

namespace qv::ramp {

/// Where a round gradient lies, in pixels. A radius may be negative or 0.
struct RampEllipse {
    Vec2 centre = Vec2::zero;
    Vec2 radii{100, 100};
    float rotation = 0;  ///< radians, clockwise

    /// From the frame to the plane in which the ellipse is the unit circle.
    Matrix3 toUnitCircle(float pixelAspect) const;
};

/// A value that grows evenly across the frame.
struct RampLine {
    float perX = 0, perY = 0, atOrigin = 0;

    template <class Floats>
    Floats at(Floats x, float y) const {
        return perX * x + perY * y + atOrigin;
    }
};

/// A regular polygon with its corners on an ellipse, and a flat top before it is turned.
struct RampPolygon {
    static constexpr int fewestSides = 3;
    static constexpr int mostSides = 12;

    RampEllipse ellipse;
    int sides = fewestSides;
    /// Each is 0 at the centre and 1 on its side.
    std::array<RampLine, mostSides> edges{};

    void buildEdges(float pixelAspect);
};

class RampGenerator : public Generator<Map8> {
protected:
    explicit RampGenerator(const RampSettings& settings) : settings_(settings) {}

    /// `positionAt(x, y)` is given a vector of columns and their row.
    template <class Position>
    void fillBand(Map8& map, Position positionAt) const;

private:
    RampSettings settings_;
};

/// From 0 on the line through `start` to 1 on that through `stop`; 0 everywhere when they are one point.
class DirectionalRamp final : public RampGenerator {
public:
    DirectionalRamp(const RampSettings& settings, Vec2 start, Vec2 stop);

private:
    void processBand(Map8& map) override;

    RampLine line_;
};

/// From 0 at the centre to 1 on the ellipse.
class CircularRamp final : public RampGenerator {
public:
    CircularRamp(const RampSettings& settings, const RampEllipse& ellipse)
        : RampGenerator(settings), ellipse_(ellipse) {}

private:
    void processBand(Map8& map) override;

    RampEllipse ellipse_;
};

/// Once around the centre, anticlockwise from the top.
class RadialRamp final : public RampGenerator {
public:
    RadialRamp(const RampSettings& settings, const RampEllipse& ellipse) : RampGenerator(settings), ellipse_(ellipse) {}

private:
    void processBand(Map8& map) override;

    RampEllipse ellipse_;
};

/// From 0 at the centre to 1 on the polygon.
class PolygonalRamp final : public RampGenerator {
public:
    PolygonalRamp(const RampSettings& settings, const RampEllipse& ellipse, int sides)
        : RampGenerator(settings), polygon_{ellipse, sides} {}

private:
    void start(Map8& /*map*/) override { polygon_.buildEdges(scaleX()); }
    void processBand(Map8& map) override;

    RampPolygon polygon_;
};

}  // namespace qv::ramp
