#include "platform/shared_library.h"

#include <system_error>

#include "platform/windows/system.h"

namespace qv::platform {

std::string_view pluginExtension() { return ".aex"; }

std::filesystem::path executablePath() {
    std::wstring path(UNICODE_STRING_MAX_CHARS, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    return path;
}

std::vector<std::uint8_t> readPiplResource(const std::filesystem::path& file) {
    constexpr WORD piplId = 16000;
    const Owned<HMODULE, FreeLibrary> library(LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    const HRSRC resource = library ? FindResourceA(library.get(), MAKEINTRESOURCEA(piplId), "PIPL") : nullptr;
    if (!resource) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(library.get(), resource)));
    if (!bytes) return {};
    return {bytes, bytes + SizeofResource(library.get(), resource)};
}

SharedLibrary::SharedLibrary(const std::filesystem::path& file)
    : instance_(LoadLibraryW(std::filesystem::absolute(file).c_str())) {
    if (instance_) return;
    const int reason = int(GetLastError());
    throw std::system_error(reason, std::system_category(), file.string());
}

SharedLibrary::~SharedLibrary() { FreeLibrary(static_cast<HMODULE>(instance_)); }

EntryPoint SharedLibrary::entryPoint(const char* name) const {
    const auto address = reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(instance_), name));
    return reinterpret_cast<EntryPoint>(address);
}

}  // namespace qv::platform
