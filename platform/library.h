// The ways into a plug-in library. The platform layer exports them in the system's form; the host shell defines them.
#pragma once

#include "platform/host_api.h"

namespace qv {

/// Behind the exported `main`.
HostError dispatchCommand(Command command, const HostCall& call, void* extra) noexcept;

/// Called once, as the system unloads the library.
void unloadLibrary() noexcept;

}  // namespace qv

/// Places a constant in a named section of the plug-in's file, where it can be read without running the plug-in.
/// For Windows the build copies it from there into a resource, and the linker may drop the section.
#ifdef _WIN32
#define QV_SECTION(name) [[gnu::section(name), gnu::used]]
#else
#define QV_SECTION(name) [[gnu::section(name), gnu::used, gnu::retain]]
#endif
