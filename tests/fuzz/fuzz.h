// What the fuzz targets share.
#pragma once

#include <sanitizer/lsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <span>

#include "standin/effect_window.h"
#include "standin/memory.h"

namespace qv::fuzz {

using namespace standin;

/// The input flips bits of a sound example, so that the search starts from something that gets past the first check.
inline Bytes damaged(Bytes sound, std::span<const std::uint8_t> flips) {
    for (std::size_t i = 0; i < std::min(sound.size(), flips.size()); ++i) sound[i] ^= flips[i];
    return sound;
}

inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "It should hold that %s.\n", what);
    std::abort();
}

/// The one plug-in that makes use of all that a project stores. It stays loaded, as the fuzzer counts inside it.
inline Plugin& ramp() {
    const __lsan::ScopedDisabler neverSetDown;
    static Plugin& plugin = *new Plugin(findPlugin(pluginFolder(), "Q_Ramp"));
    return plugin;
}

/// Lets `load` give a new instance its damaged data; then renders and draws the panel. Any error ends the run.
template <class Load>
void useProject(Load load) {
    Plugin& plugin = ramp();
    const std::size_t handles = HostMemory::get().handleCount();
    {
        Instance instance(plugin, Clip::still(Picture({12, 2})));
        load(instance);
        const EffectWindow window(instance, 1);
        require(instance.save().size() == 8, "the project can be saved again");
    }
    require(HostMemory::get().handleCount() == handles, "no handle is left");
}

/// Each target defines it.
void fuzz(std::span<const std::uint8_t> input);

}  // namespace qv::fuzz

// NOLINTBEGIN(misc-definitions-in-headers): one translation unit makes a target
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    qv::fuzz::ramp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::fuzz({data, size});
    return 0;
}
// NOLINTEND(misc-definitions-in-headers)
