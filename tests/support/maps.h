// For tests that run the imaging code directly rather than through a plug-in.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <utility>
#include <vector>

#include "imaging/pixel_map.h"
#include "imaging/threads.h"
#include "standin/memory.h"
#include "tests/support/pictures.h"

namespace qv {

inline void PrintTo(const Pixel8& pixel, std::ostream* out) { PrintTo(std::bit_cast<HostColour>(pixel), out); }

namespace test {

/// An input record that offers the stand-in host's memory and nothing else.
inline InData& memoryOnlyHost() {
    static UtilityCallbacks callbacks{};
    static InData in{.utilities = &callbacks};
    standin::HostMemory::install(callbacks);
    return in;
}

/// Binds `hostAlloc` before the first test of any program that includes this.
inline const bool hostMemoryBound = (bindHostMemory(memoryOnlyHost()), true);

template <class F>
auto mapOf(int width, int height, F valueAt) {
    PixelMap<decltype(valueAt(0, 0))> map(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) *map.pixelAddress(x, y) = valueAt(x, y);
    }
    return map;
}

template <class T>
PixelMap<T> rowMap(const std::vector<T>& values) {
    return mapOf(int(values.size()), 1, [&](int x, int) { return values[x]; });
}

/// All stored pixels, row by row.
template <class T>
std::vector<T> valuesOf(const PixelMap<T>& map) {
    std::vector<T> values;
    for (int y = 0; y < map.height(); ++y)
        values.insert(values.end(), map.pixelAddress(0, y), map.pixelAddress(map.width(), y));
    return values;
}

/// Sets the number of bands, or how the host's memory behaves, for a scope.
template <class T>
class Scoped {
public:
    Scoped(T& variable, T value) : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    ~Scoped() { variable_ = std::move(saved_); }

private:
    T& variable_;
    T saved_;
};

[[nodiscard]] inline Scoped<int> withBands(int count) { return {Threads::processorCount, count}; }
[[nodiscard]] inline Scoped<standin::HostMemory::Policy> withHostMemory(standin::HostMemory::Policy policy) {
    return {standin::HostMemory::get().policy, std::move(policy)};
}

}  // namespace test
}  // namespace qv
