// A parameter's value as a project keeps it.
#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "standin/clip.h"

namespace qv::standin {

using Bytes = std::vector<std::uint8_t>;

/// In pixels of the pictures that the host is given.
struct FixedPoint {
    Fixed x, y;

    bool operator==(const FixedPoint&) const = default;
};

/// Nothing for groups and custom controls; the value word of sliders, angles, checkboxes and popups; the flat form of
/// arbitrary data; a layer's clip, null when none is chosen.
using ParamValue = std::variant<std::monostate, std::int32_t, HostColour, FixedPoint, Bytes, std::shared_ptr<Clip>>;

}  // namespace qv::standin
