// Samples a picture along one ray, filters the samples with a box that widens outward, and draws the result.
#pragma once

#include <vector>

#include "imaging/pixel_map.h"
#include "plugins/stylise/shafts/ray.h"

namespace qv::shafts {

struct RadialShaftSettings {
    int factor = 1;  ///< 2 casts the rays on a grid twice as fine
    Vec2 centre{};
    float length = 0;  ///< of the box, as a fraction of the distance from the centre
    float bias = 0;    ///< moves the box toward the centre by this fraction of its length
};

/// Serves one thread. Rays run on the grid that `factor` has scaled.
class RayCaster {
public:
    /// `aspect` is a pixel's height over its width.
    RayCaster(const RadialShaftSettings& settings, Point scaledCentre, float aspect, const Map8& colours, Map8& dst);

    /// `steps` lie within the destination.
    void castRay(const Ray& ray, Interval steps);

private:
    /// One entry for each step within the colour map. A box has full taps from `first` to before `end`, and one of
    /// weight `fraction` on either side. Its ends are cut back to just beyond the colour map and given as byte offsets
    /// in `sums_`; `repeats` counts the taps before the centre that this has cut off.
    struct Boxes {
        explicit Boxes(int size) : firsts(size), ends(size), repeats(size), fractions(size), widths(size) {}

        Interval inMap;
        float shortening = 1;
        Interval placed;  ///< the steps whose entries are valid
        std::vector<int> firsts, ends, repeats;
        std::vector<float> fractions, widths;
    };

    void placeBoxes(Interval steps, float shortening, Interval inMap);
    Interval reachOf(Interval steps) const;
    template <int N>
    const int* locate(const Ray& ray, Interval steps, const Map8& map);
    void sumColours(Interval reach, const int* indices);
    template <bool RepeatsCentre>
    void filterRay(Interval steps);
    void writeRay(int count, const int* indices);

    const RadialShaftSettings settings_;
    const float aspect_;
    const Map8& colours_;
    Map8& dst_;
    const Rect readable_;
    const Pixel8 centreColour_;
    const int capacity_;

    std::vector<int> pixelIndices_;
    Boxes boxes_;
    std::vector<Pixel4i> sums_;  // of the colours before each step
    std::vector<Pixel8> results_, covered_;
};

}  // namespace qv::shafts
