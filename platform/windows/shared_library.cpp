/*
 * Loads plug-in libraries, finds their entry points and calls them, and can read a plug-in's
 * `PIPL` resource without running it. A `SharedLibrary` owns the module, so an entry taken from it
 * may be called only while that object lives. Calls go through `callEntry`, which on 32-bit
 * Windows takes a detour through assembly to shift the stack.
 */
#include "platform/shared_library.h"

#include <system_error>

#include "platform/windows/system.h"

#ifndef _WIN64
// The entry is at 8(%ebp) and its six arguments of 4 bytes each follow. With 4 bytes more, the arguments start 4 bytes
// past a 16-byte boundary, where GCC's own calls would have them start on one.
__asm__(R"(
    .text
    .p2align 4
qvCallMisaligned:
    pushl %ebp
    movl %esp, %ebp
    andl $-16, %esp
    subl $4, %esp
    pushl 32(%ebp)
    pushl 28(%ebp)
    pushl 24(%ebp)
    pushl 20(%ebp)
    pushl 16(%ebp)
    pushl 12(%ebp)
    call *8(%ebp)
    leave
    ret
)");
// Named through `__asm__` because 32-bit Windows would otherwise put an underscore before the C
// name. The entry's result passes through untouched in EAX, and `leave` drops the arguments and
// the padding together.
extern "C" qv::HostError callMisaligned(qv::EntryPoint entry, qv::Command command, qv::InData* in, qv::OutData* out,
                                        qv::ParamDef** params, qv::Frame* output,
                                        void* extra) __asm__("qvCallMisaligned");
#endif

namespace qv::platform {

std::string_view pluginExtension() { return ".aex"; }

std::filesystem::path executablePath() {
    // Room for the longest path Windows can hold, so nothing is cut off. A failure returns 0 and
    // gives an empty path.
    std::wstring path(UNICODE_STRING_MAX_CHARS, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    return path;
}

std::vector<std::uint8_t> readPiplResource(const std::filesystem::path& file) {
    constexpr WORD piplId = 16000;
    // Mapped as data, the file runs no code, not even its `DllMain`.
    const Owned<HMODULE, FreeLibrary> library(LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    const HRSRC resource = library ? FindResourceA(library.get(), MAKEINTRESOURCEA(piplId), "PIPL") : nullptr;
    if (!resource) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(library.get(), resource)));
    if (!bytes) return {};
    // Copied, since the bytes lie in the mapping that `library` gives up on return.
    return {bytes, bytes + SizeofResource(library.get(), resource)};
}

SharedLibrary::SharedLibrary(const std::filesystem::path& file)
    : instance_(LoadLibraryW(std::filesystem::absolute(file).c_str())) {
    if (instance_) return;
    // Read at once, before another call can replace the error. As the constructor then throws, the
    // destructor never meets a null module.
    const int reason = int(GetLastError());
    throw std::system_error(reason, std::system_category(), file.string());
}

SharedLibrary::~SharedLibrary() { FreeLibrary(static_cast<HMODULE>(instance_)); }

EntryPoint SharedLibrary::entryPoint(const char* name) const {
    // Null when the library exports no such name, so callers must check.
    const auto address = reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(instance_), name));
    return reinterpret_cast<EntryPoint>(address);
}

HostError callEntry(EntryPoint entry, Command command, InData* in, OutData* out, ParamDef** params, Frame* output,
                    void* extra) {
#ifdef _WIN64
    return entry(command, in, out, params, output, extra);
#else
    return callMisaligned(entry, command, in, out, params, output, extra);
#endif
}

}  // namespace qv::platform
