// Any bytes as the flat colour-key value: one value, or two keyframes with the rendered frame between them.
#include "standin/param_text.h"
#include "tests/fuzz/fuzz.h"

void qv::fuzz::fuzz(std::span<const std::uint8_t> input) {
    Instance& instance = Project::get().instance;
    static const int gradient = findParam(instance.plugin(), "Gradient");
    static const Bytes sound = std::get<Bytes>(instance.value(gradient));

    instance.load({});  // forgets which keys the last input had
    instance.set(gradient, damaged(sound, input));
    if (input.size() > sound.size()) {
        instance.set(gradient, damaged(sound, input), 0);
        instance.set(gradient, damaged(sound, input.subspan(sound.size())), 3);
    }
    Project::get().use();
}
