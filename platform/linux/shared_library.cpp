/*
 * Loads a plug-in with the dynamic loader and calls into it, and reads its property list straight
 * from the file, which runs none of its code.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <stdexcept>

#include "platform/linux/sections.h"

namespace qv::platform {

std::string_view pluginExtension() { return ".so"; }

std::filesystem::path executablePath() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::vector<std::uint8_t> readPiplResource(const std::filesystem::path& file) {
    return readSection(file.c_str(), ".pipl");
}

// The absolute path keeps `dlopen` from searching the library directories for a bare name.
// RTLD_NOW makes unresolved functions fail here, not at their first call.
SharedLibrary::SharedLibrary(const std::filesystem::path& file)
    : instance_(dlopen(std::filesystem::absolute(file).c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!instance_) throw std::runtime_error(dlerror());
}

// A constructor that threw never gets here, so the handle is not null.
SharedLibrary::~SharedLibrary() { dlclose(instance_); }

EntryPoint SharedLibrary::entryPoint(const char* name) const {
    return reinterpret_cast<EntryPoint>(dlsym(instance_, name));
}

HostError callEntry(EntryPoint entry, Command command, InData* in, OutData* out, ParamDef** params, Frame* output,
                    void* extra) {
    return entry(command, in, out, params, output, extra);
}

}  // namespace qv::platform
