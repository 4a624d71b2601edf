// What a distortion must tell the warp renderer: which pixels it touches, and where each of them reads.
#pragma once

#include <optional>
#include <utility>

#include "imaging/object.h"
#include "imaging/scalar.h"
#include "imaging/vector.h"

namespace qv {

/// Storage for the surface normals of a run.
struct Normals {
    float* x = nullptr;
    float* y = nullptr;
    float* z = nullptr;
};

/// Points of the output that a field replaces by the places in the source which they show. No two arrays overlap.
struct WarpRun {
    float* x;
    float* y;
    int count;
    /// From 0 to 1 for each point. Null without a matte: full strength.
    const float* strength = nullptr;
    /// Null without lighting. They come as (0, 0, 1), which a field without a surface leaves as it is.
    Normals normals{};
};

/// The bands share one field, so nothing but `update` may change it.
class WarpField : public Object {
public:
    /// The frame that the field works in.
    int width = 0;
    int height = 0;
    float pixelAspect = 1;

    /// Derives what the other operations need. Call it after any change.
    virtual void update() {}

    /// Rows outside are copies of the source.
    virtual Bounds bounds() const = 0;
    /// The part of row `y` that is displaced; the rest is a copy of the source.
    virtual Range rowSpan(int y) const = 0;
    /// A run at a time, so that the field's law stands in a loop that vectorises.
    virtual void displaceRun(const WarpRun& run) const = 0;

    // ---- One point

    void displace(Vec2& point) const { displaceRun({&point.x, &point.y, 1}); }
    void displace(Vec2& point, float strength) const { displaceRun({&point.x, &point.y, 1, &strength}); }
    void displaceWithNormal(Vec2& point, Vec3& normal) const { displaceLit(point, normal, nullptr); }
    void normalAt(Vec2& point, Vec3& normal, float strength) const { displaceLit(point, normal, &strength); }

private:
    void displaceLit(Vec2& point, Vec3& normal, const float* strength) const {
        normal = Vec3::unitZ;
        displaceRun({&point.x, &point.y, 1, strength, {&normal.x, &normal.y, &normal.z}});
    }
};

/// The two values of t at which `origin + t * step` meets the unit circle. A tangent does not count.
inline std::optional<std::pair<float, float>> circleRowSpan(Vec2 origin, Vec2 step) {
    return solveQuadratic(step.lengthSquared(), 2 * (step.x * origin.x + step.y * origin.y),
                          origin.lengthSquared() - 1);
}

}  // namespace qv
