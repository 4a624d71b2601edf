// Values of Q_Ramp's "Gradient" parameter, to and from the form that the host keeps.
#pragma once

#include <cstring>
#include <map>

#include "host/colour_keys.h"
#include "tests/support/rig.h"

namespace qv::test {

inline constexpr int gradientParam = 4;

/// Position, red, green, blue and alpha of the records in use, by number.
using Keys = std::map<int, std::array<float, 5>>;

inline const Keys blackToWhite{{0, {0, 0, 0, 0, 1}}, {1, {1, 1, 1, 1, 1}}};

inline standin::Bytes flatGradient(const Keys& keys) {
    ColourKeyData data;
    for (const auto& [slot, key] : keys) data.keys[slot] = {key[0], {key[1], key[2], key[3], key[4]}, true};
    data.swapBytes();
    standin::Bytes flat(sizeof data);
    std::memcpy(flat.data(), &data, sizeof data);
    return flat;
}

inline Keys keysOf(const standin::Instance& instance, int frame = 0) {
    ColourKeyData data;
    std::memcpy(&data, std::get<standin::Bytes>(instance.value(gradientParam, frame)).data(), sizeof data);
    data.swapBytes();
    Keys keys;
    for (int slot = 0; const auto& [position, colour, used] : data.keys) {
        if (used) keys[slot] = {position, colour[0], colour[1], colour[2], colour[3]};
        ++slot;
    }
    return keys;
}

inline Keys with(Keys keys, const Keys& more) {
    for (const auto& [slot, key] : more) keys[slot] = key;
    return keys;
}

}  // namespace qv::test
