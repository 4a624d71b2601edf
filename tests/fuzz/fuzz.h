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

/// Q_Ramp, the one plug-in that makes use of all that a project stores, with its window open. It stays for the whole
/// run: the fuzzer counts inside the plug-in, and opening a window costs far more than an input does.
struct Project {
    Plugin plugin{findPlugin(pluginFolder(), "Q_Ramp")};
    Instance instance{plugin, Clip::still(Picture({2, 40}))};
    EffectWindow window{instance};

    static Project& get() {
        const __lsan::ScopedDisabler neverSetDown;
        static Project& project = *new Project;
        return project;
    }

    /// Renders and draws the panel with whatever has been loaded. Any error ends the run.
    void use() {
        window.showFrame(1);
        static const std::size_t handles = HostMemory::get().handleCount();
        require(HostMemory::get().handleCount() == handles, "no handle is left behind");
        require(instance.save().size() == 8, "the project can be saved again");
    }
};

/// Each target defines it.
void fuzz(std::span<const std::uint8_t> input);

}  // namespace qv::fuzz

// NOLINTBEGIN(misc-definitions-in-headers): one translation unit makes a target
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    qv::fuzz::Project::get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::fuzz({data, size});
    return 0;
}
// NOLINTEND(misc-definitions-in-headers)
