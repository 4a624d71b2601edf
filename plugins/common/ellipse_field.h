// A warp field that acts inside an ellipse, by a law that is written for a vector of points.
#pragma once

#include "filters/matte_warp/warp_field.h"
#include "imaging/matrix.h"
#include "imaging/simd_groups.h"

namespace qv {

struct Ellipse {
    Vec2 centre{};
    /// In square pixels, before the rotation.
    Vec2 radii{};
    /// In radians.
    float angle = 0;
};

/// What a law is told of its points, one to each lane of `V`.
template <class V>
struct EllipsePoints {
    V x, y;
    /// From the centre, in pixels.
    V offsetX, offsetY;
    /// The squared distance from the centre in field space: 1 on the rim.
    V q;
    V strength;

    /// The unit vector away from the centre; zero at the centre itself.
    std::pair<V, V> outward() const {
        const V length = simd::sqrt(offsetX * offsetX + offsetY * offsetY);
        return {length != 0 ? offsetX / length : 0, length != 0 ? offsetY / length : 0};
    }
};

/// What it answers: where the points read, and how the surface faces there.
template <class V>
struct Displaced {
    V x, y;
    V normalX{}, normalY{}, normalZ{};
};

/// Field space is where the ellipse is the unit circle. An ellipse with a radius of 0 is empty.
class EllipseField : public WarpField {
public:
    explicit EllipseField(const Ellipse& ellipse) : ellipse_(ellipse) {}

    void update() override;
    Bounds bounds() const override;
    Range rowSpan(int y) const override;

protected:
    const Ellipse& ellipse() const { return ellipse_; }

    /// Applies `law(EllipsePoints, lit)`, which returns `Displaced`; without `lit` it may leave out the normals.
    template <class Law>
    void applyLaw(const WarpRun& run, Law law) const {
        simd::dispatch([&]<int N>(simd::Lanes<N> lanes) {
            using V = simd::Floats<N>;
            simd::forEachGroup(lanes, run.count, [run, law, m = transform_.m, centre = ellipse_.centre](auto group) {
                const V x = group.load(run.x), y = group.load(run.y);
                const V u = x * m[0][0] + y * m[1][0] + m[2][0], v = x * m[0][1] + y * m[1][1] + m[2][1];
                const V strength = run.strength ? group.load(run.strength) : simd::splat<V>(1);
                const bool lit = run.normals.x != nullptr;
                const Displaced<V> result =
                    law(EllipsePoints<V>{x, y, x - centre.x, y - centre.y, u * u + v * v, strength}, lit);
                group.store(run.x, result.x);
                group.store(run.y, result.y);
                if (!lit) return;
                group.store(run.normals.x, result.normalX);
                group.store(run.normals.y, result.normalY);
                group.store(run.normals.z, result.normalZ);
            });
        });
    }

private:
    Ellipse ellipse_;
    /// From pixels to field space.
    Matrix3 transform_;
};

}  // namespace qv
