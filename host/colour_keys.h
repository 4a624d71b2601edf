// The value of a colour-key parameter, which the host cannot interpret and so asks the plug-in to handle.
#pragma once

#include <array>
#include <cstdint>

#include "platform/host_api.h"

namespace qv {

struct ColourKey {
    float position = 0;
    std::array<float, 4> colour{};  ///< red, green, blue, alpha
    std::int32_t used = 0;

    bool operator==(const ColourKey&) const = default;
    bool equals(const ColourKey& other) const { return *this == other; }
    void assign(const ColourKey& other) { *this = other; }
    void clear() { *this = {}; }
    void swapBytes();
    /// Unless both are used, this key becomes unused and keeps its other words.
    void interpolate(const ColourKey& a, const ColourKey& b, float t);
};

/// Projects store these 340 bytes, the keys' words big-endian and the origin little-endian.
struct ColourKeyData {
    static constexpr int keyCount = 14;

    enum class Origin : std::int32_t { Declared = 0, CopyOfDeclared = 1, Derived = 2 };

    std::array<ColourKey, keyCount> keys;
    Origin origin = Origin::Derived;

    /// Black to white. The origin stays.
    void setDefaults();
    void assign(const ColourKeyData& source);
    void swapBytes();
    bool equals(const ColourKeyData& other) const { return keys == other.keys; }
    void interpolate(const ColourKeyData& a, const ColourKeyData& b, float t);
};

static_assert(sizeof(ColourKeyData) == 340);

/// A new handle with the keys of `source`, or with the defaults. On failure `*result` is left alone.
HostError newColourKeyData(const InData& in, Handle* result, const ColourKeyData* source = nullptr);

HostError handleArbitraryData(const HostCall& call, const ArbitraryRequest& request);

}  // namespace qv
