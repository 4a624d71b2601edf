// The machine as a plug-in finds it when it is loaded. This program answers in the C library's place.
#pragma once

namespace qv::sweep {

struct Machine {
    int processors = 3;
    bool hideAvx2 = false;
};

inline Machine machine;

/// Whether a code address lies in a plug-in, and not in the host, the tests or a library of the system.
bool isPluginCode(void* address);

/// Whether a call from `caller` is made for a plug-in: by its own code, or by the C++ library on its behalf, as when
/// a file stream of the plug-in's makes its buffer.
bool isOnPluginsBehalf(void* caller);

/// Whether `caller` lies in a library that this program loads only for its plug-ins, such as OpenGL or a font's.
bool isLibraryForPlugins(void* caller);

}  // namespace qv::sweep
