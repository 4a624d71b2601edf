#include "platform/library.h"

namespace qv {

// C++ keeps the name `main` for programs, so only the symbol bears it.
[[gnu::visibility("default")]] HostError pluginMain(Command command, InData* in, OutData* out, ParamDef** params,
                                                    Frame* output, void* extra) __asm__("main");

HostError pluginMain(Command command, InData* in, OutData* out, ParamDef** params, Frame* output, void* extra) {
    return dispatchCommand(command, {*in, *out, params, output}, extra);
}

[[gnu::destructor]] static void onUnload() { unloadLibrary(); }

}  // namespace qv
