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

}  // namespace qv::sweep
