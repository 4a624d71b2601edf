// Any bytes as the flat colour-key value: one value, or two keyframes with the rendered frame between them.
#include "standin/param_text.h"
#include "tests/fuzz/fuzz.h"

void qv::fuzz::fuzz(std::span<const std::uint8_t> input) {
    useProject([&](Instance& instance) {
        const int gradient = findParam(instance.plugin(), "Gradient");
        const Bytes sound = std::get<Bytes>(instance.value(gradient));
        if (input.size() <= sound.size()) return instance.set(gradient, damaged(sound, input));
        instance.set(gradient, damaged(sound, input), 0);
        instance.set(gradient, damaged(sound, input.subspan(sound.size())), 3);
    });
}
