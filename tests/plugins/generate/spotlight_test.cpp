/*
 * Checks the light beam against a cone solved analytically for single rays from an eye at the
 * origin. Scene holds one setup: intensity follows one ray, pixel averages a grid of rays into a
 * colour, and render passes the same values to the plugin as text. The tests compare both
 * pictures, then look at a lamp that faces the eye, at a lamp without light and at how colours
 * leave the plugin with and without compositing.
 */
#include <array>
#include <cmath>
#include <numbers>

#include "tests/support/rig.h"

namespace qv::test {
namespace {

using Vector = std::array<double, 3>;

double dot(Vector a, Vector b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector cross(Vector a, Vector b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double radians(double degrees) { return degrees * std::numbers::pi / 180; }

/// The beam worked out another way: as the roots of the cone's equation along each ray.
struct Scene {
    // The scenes below fill these members by position, so their order must stay as it is.
    Size size;
    double x, y, rotation, elevation, coneAngle, radius;
    double softness = 50;
    int raysPerSide = 1;
    bool removeDisc = false;
    int pixelAspect = 1;
    int downsample = 1;

    double intensity(Vector ray) const {
        // The lamp stands at depth 100, and half the frame height is seen under 15 degrees; `unit`
        // is the size of one pixel at that depth. For a height of 50 it is 0.268 * 100 / 25, about
        // 1.07. `behind` is how far the cone's apex lies behind the disc, so that the cone is
        // exactly as wide as the disc when it reaches it.
        const double unit = std::tan(radians(15)) * 100 / (size.height / 2);
        const double half = radians(coneAngle / 2), disc = unit * radius / downsample, behind = disc / std::tan(half);
        const double level = std::cos(radians(elevation));
        // A unit vector with y pointing down: rotation 0 shines away from the eye, 180 towards it,
        // and a positive elevation points up.
        const Vector axis{level * std::sin(radians(rotation)), -std::sin(radians(elevation)),
                          level * std::cos(radians(rotation))};
        // The lamp's position is not divided by the downsampling; only the radius is.
        const Vector lamp{unit * (x - size.width / 2.0), unit * (y - size.height / 2.0), 100};
        const Vector apex{lamp[0] - behind * axis[0], lamp[1] - behind * axis[1], lamp[2] - behind * axis[2]};

        // A point depth * ray lies on the cone where its axial distance from the apex, squared,
        // equals cos2 times its squared distance. This gives a * depth^2 - 2 * b * depth + c = 0,
        // hence the missing factors 2 and 4 in the discriminant.
        const double cos2 = std::cos(half) * std::cos(half), along = dot(ray, axis), start = dot(apex, axis);
        const double a = along * along - cos2 * dot(ray, ray), b = along * start - cos2 * dot(ray, apex);
        const double discriminant = b * b - a * (start * start - cos2 * dot(apex, apex));
        // Without a real root the ray passes the cone by, and no light is seen.
        if (discriminant < 0) return 0;
        double nearest = HUGE_VAL;
        int behindDisc = 0;
        for (const double depth : {(b - std::sqrt(discriminant)) / a, (b + std::sqrt(discriminant)) / a}) {
            // The distance runs from the apex along the cone's side. It is negative on the
            // mirrored cone behind the apex, which neither condition below accepts.
            const double distance = (depth * along - start) / std::cos(half);
            behindDisc += distance >= 0 && distance < behind;
            if (distance >= behind && depth >= 0) nearest = std::min(nearest, distance);
        }
        // Exactly one hit between apex and disc means that the ray goes through the disc. The disc
        // is then what is seen if it faces the eye and is not removed; otherwise the infinite
        // distance turns the intensity into 0 in the last division.
        if (behindDisc == 1) nearest = dot(lamp, axis) < 0 && !removeDisc ? behind : HUGE_VAL;

        // The normal belongs to the plane through the eye, the ray and the apex; the angle between
        // that plane and the axis tells how close to the beam's middle the ray passes.
        const Vector normal = cross(ray, apex);
        const double offAxis = std::asin(std::abs(dot(normal, axis)) / std::sqrt(dot(normal, normal)));
        // Softness 100 gives a factor of 1, so the light fades to nothing at the cone's side.
        // Softness -300 gives 0.6, and 1 - 0.648 = 0.352 of it is left there, which makes a hard
        // edge.
        const double t = offAxis / half * (softness * 0.001 + 0.9);
        // In the middle of the disc t is 0 and `nearest` equals `behind`, so the radius cancels
        // out and 2.5 / cos(half) remains.
        return (1 - t * t * (3 - 2 * t)) * 0.5 * 2.5 * 2 * disc / (std::sin(half) * nearest);
    }

    HostColour pixel(int column, int row) const {
        double bright = 0, faint = 0;
        for (int i = 0, count = raysPerSide * raysPerSide; i < count; ++i) {
            // The grid reaches from one edge of the pixel to the other: three rays per side stand
            // at 0, 0.5 and 1. The maximum avoids a division by zero for a single ray.
            const double step = 1.0 / std::max(raysPerSide - 1, 1);
            const double t = 1 - std::exp(-intensity({(column - size.width / 2) * pixelAspect + i % raysPerSide * step,
                                                      row - size.height / 2 + i / raysPerSide * step,
                                                      size.height / 2 / std::tan(radians(15))}));
            // The two parts sum to t, so red follows the coverage alone, while green is weaker
            // where the light is faint. A single ray with t = 0.5 gives 0.25 for each part, so red
            // 127 and green 63.75 + 44.5, cut to 108.
            bright += t * t / count;
            faint += t * (1 - t) / count;
        }
        return argb(255, int(255 * (bright + faint)), int(255 * bright + 178 * faint), 60);
    }

    Picture render() const {
        const auto text = [](double value) { return std::to_string(value); };
        Rig rig("Q_Spotlight", noisePicture(size),
                {"Position=" + text(x) + "," + text(y), "Rotation=" + text(rotation), "Elevation=" + text(elevation),
                 "Cone Angle=" + text(coneAngle), "Radius=" + text(radius), "Softness=" + text(softness),
                 "Filtering=" + std::to_string(raysPerSide), "Background Colour=#00003C", "Process Alpha=Opaque",
                 std::string("Remove Light Emitting Disc=") + (removeDisc ? "on" : "off")});
        rig.instance.options = {.downsample = downsample, .pixelAspect = {pixelAspect, 1}};
        return rig.render();
    }
};

TEST(Spotlight, ShowsTheConeFromEverySideToWithinTheDither) {
    const Scene scenes[] = {
        {{150, 41}, 120.3, 15.2, 250, -10, 25, 4},                 // across a frame over three times as wide as high
        {{31, 70}, 8.3, 12.1, 150, -40, 50, 6, -300, 2},           // towards the eye, upright, with a hard edge
        {{70, 50}, 30.2, 20.3, 175, 4, 40, 7, 100, 3},             // from inside the beam
        {{70, 50}, 30.2, 20.3, 175, 4, 40, 7, 100, 1, true},       // and without the disc
        {{70, 50}, 40.1, 30.4, 20, 15, 130, 9, 0, 3, false, 2, 2}  // from behind, wide, in half as many wide pixels
    };
    for (const Scene& scene : scenes) {
        const Picture expected = pictureOf(scene.size, [&](int x, int y) { return scene.pixel(x, y); });
        EXPECT_TRUE(samePicture(scene.render(), expected, {.levels = 1})) << "scene " << &scene - scenes;
    }
}

TEST(Spotlight, ALampThatFacesTheCameraHasNoHoleInItsCentre) {
    // The centre ray runs through the apex; with a cone of 60 degrees at 150 it also runs along one edge of the beam.
    // Either way it sees the middle of the disc: an intensity of 2.5 / cos(half the cone angle).
    const struct {
        const char* rotation;
        double coneAngle;
    } lamps[] = {{"Rotation=180", 15}, {"Rotation=150", 60}};
    for (const auto& lamp : lamps) {
        const Picture picture = Rig("Q_Spotlight", noisePicture({40, 40}),
                                    {lamp.rotation, "Cone Angle=" + std::to_string(lamp.coneAngle), "Filtering=Low"})
                                    .render();
        // The expected alpha is about 234.5 for the cone of 15 degrees and 240.8 for that of 60.
        const double intensity = 2.5 / std::cos(radians(lamp.coneAngle / 2));
        EXPECT_NEAR(picture.at(20, 20).alpha, 255 * (1 - std::exp(-intensity)), 1.5) << lamp.rotation;
    }
}

TEST(Spotlight, WithoutLightEveryFilterLevelGivesExactlyTheBackground) {
    constexpr Size size{9, 7};
    const Picture background = pictureOf(size, [](int, int) { return argb(0, 5, 100, 255); });
    // The background keeps its colour at alpha 0, so the averaging over several rays must not
    // disturb colour values that are not visible by themselves.
    Rig rig("Q_Spotlight", noisePicture(size), {"Intensity=0", "Background Colour=#0564FF"});
    for (const std::string level : {"Low", "Medium", "High"})
        EXPECT_TRUE(samePicture(rig.set({"Filtering=" + level}).render(), background)) << level;
}

TEST(Spotlight, ColoursAreStraightOnlyWhenNoLaterStageTouchesThem) {
    const Picture source = pictureOf({60, 40}, [](int, int) { return argb(255, 0, 0, 200); });
    Rig rig("Q_Spotlight", source, {"Radius=3"});
    const HostColour straight = rig.render().at(8, 20);
    // These bounds keep the next check meaningful: at an alpha below 220, a red already multiplied
    // by alpha could not reach 254.
    ASSERT_GT(straight.alpha, 60);
    ASSERT_LT(straight.alpha, 220);
    EXPECT_GE(straight.red, 254);

    const HostColour over = rig.set({"Method=Composite"}).render().at(8, 20);
    // Before compositing, red is scaled by alpha, and compositing weights it by alpha again: an
    // alpha of 128 gives 128 * 128 / 255 = 64. Blue comes from the source alone, 200 * 127 / 255,
    // about 99.
    EXPECT_NEAR(over.red, straight.alpha * straight.alpha / 255, 1);
    EXPECT_NEAR(over.blue, 200 * (255 - straight.alpha) / 255, 1);
}

}  // namespace
}  // namespace qv::test
