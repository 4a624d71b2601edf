#include "platform/library.h"
#include "platform/windows/system.h"

/// C++ keeps the name `main` for programs, so only the export bears it: see exports.def.
extern "C" qv::HostError pluginMain(qv::Command command, qv::InData* in, qv::OutData* out, qv::ParamDef** params,
                                    qv::Frame* output, void* extra) {
    return qv::dispatchCommand(command, {*in, *out, params, output}, extra);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* /*reserved*/) {
    qv::platform::moduleHandle = instance;
    if (reason == DLL_PROCESS_DETACH) qv::unloadLibrary();
    return TRUE;
}
