// A random use of a plug-in, drawn from nothing but its declared parameters and a seed.
#pragma once

#include <random>

#include "standin/instance.h"

namespace qv::sweep {

using namespace standin;

class Dice {
public:
    explicit Dice(unsigned seed) : engine_(seed) {}

    /// Both ends included.
    int between(int min, int max) { return std::uniform_int_distribution(min, max)(engine_); }
    bool chance(int percent) { return between(0, 99) < percent; }
    template <class T>
    T oneOf(std::initializer_list<T> choices) {
        return choices.begin()[between(0, int(choices.size()) - 1)];
    }

private:
    std::mt19937 engine_;
};

struct Scenario {
    struct Change {
        int index;
        ParamValue value;
        std::optional<int> keyframe;
    };

    /// The declared defaults, on a small frame.
    static Scenario plain();
    /// Values over their whole valid ranges, with weight on the ends and on 0; awkward frames and host settings.
    static Scenario random(Plugin& plugin, unsigned seed);

    std::unique_ptr<Instance> instantiate(Plugin& plugin) const;
    /// All that is needed to tell what went wrong, and to replay it.
    std::string describe(const Plugin& plugin) const;

    std::optional<unsigned> seed;
    std::shared_ptr<Clip> input;
    Size outputSize{};
    int frame = 0;
    RenderOptions options;
    /// Not part of `options`, so that a check can render with and without it. It may be empty.
    HostRect partialExtent{};
    std::vector<Change> changes;
};

/// Noise with a few bright, dark and clear patches; every frame differs.
std::shared_ptr<Clip> noiseClip(Size size, unsigned seed);

}  // namespace qv::sweep
