// Any bytes as the flat sequence record.
#include "tests/fuzz/fuzz.h"

void qv::fuzz::fuzz(std::span<const std::uint8_t> input) {
    Bytes flat{1, 0, 0, 0, 0, 0, 0, 63};
    flat.resize(input.size());
    Project::get().instance.load(damaged(flat, input));
    Project::get().use();
}
