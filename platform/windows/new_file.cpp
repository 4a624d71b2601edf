#include "platform/new_file.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>

#include "platform/windows/system.h"

namespace qv::platform {
namespace {

/// What the C library would have said.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        default: return EIO;
    }
}

}  // namespace

// The C library's `_wopen` shares no file for deletion, and Windows deletes no file that is open unless it is. A second
// Ctrl-C must be able to delete the file while it is being written.
std::FILE* createNewFile(const std::filesystem::path& file, std::error_code& error) noexcept {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error.assign(errnoOf(GetLastError()), std::generic_category());
        return nullptr;
    }
    // Binary, or the C library would write each byte 10 as 13 and 10.
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), 0);
    if (descriptor < 0) CloseHandle(handle);
    std::FILE* stream =
        descriptor >= 0 && _setmode(descriptor, _O_BINARY) != -1 ? _wfdopen(descriptor, L"wb") : nullptr;
    if (stream) return stream;
    error.assign(errno != 0 ? errno : EIO, std::generic_category());
    if (descriptor >= 0) _close(descriptor);
    DeleteFileW(file.c_str());
    return nullptr;
}

}  // namespace qv::platform
