// Loading a plug-in file: the host's side, used by the stand-in host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/host_api.h"

namespace qv::platform {

/// The ending of a plug-in's file name, with its dot.
std::string_view pluginExtension();

/// Where the running program's file is.
std::filesystem::path executablePath();

/// The bytes of a plug-in's PiPL resource, read without running the plug-in; empty when the file has none.
std::vector<std::uint8_t> readPiplResource(const std::filesystem::path& file);

/// Calls a plug-in's entry as a host does. On 32-bit Windows the stack is left 4 bytes past the 16-byte boundary that
/// this compiler keeps at a call, as a host made by another compiler may leave it: a plug-in that counts on more than
/// the system's 4 bytes then fails here, and not first in an artist's host.
HostError callEntry(EntryPoint entry, Command command, InData* in, OutData* out, ParamDef** params, Frame* output,
                    void* extra);

class SharedLibrary {
public:
    /// Throws `std::runtime_error` with the system's reason when the file cannot be loaded.
    explicit SharedLibrary(const std::filesystem::path& file);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    /// Null when the library exports no such function.
    EntryPoint entryPoint(const char* name) const;

    /// What the host answers for `PlatformData::PluginInstance`.
    void* instance() const { return instance_; }

private:
    void* instance_;
};

}  // namespace qv::platform
