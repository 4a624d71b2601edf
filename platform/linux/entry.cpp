#include "platform/library.h"

namespace qv {

// C++ keeps the name `main` for programs, so only the symbol bears it.
[[gnu::visibility("default")]] HostError pluginMain(Command command, InData* in, OutData* out, ParamDef** params,
                                                    Frame* output, void* extra) __asm__("main");

HostError pluginMain(Command command, InData* in, OutData* out, ParamDef** params, Frame* output, void* extra) {
    const HostError error = dispatchCommand(command, {*in, *out, params, output}, extra);
    // Made after the library's other static objects, so it goes before them, also when the host just exits.
    static const struct Unloader {
        ~Unloader() { unloadLibrary(); }
    } unloader;
    return error;
}

}  // namespace qv
