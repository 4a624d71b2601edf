#include "platform/new_file.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <utility>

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
NewFile::NewFile(const std::filesystem::path& file, std::error_code& error) noexcept {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error.assign(errnoOf(GetLastError()), std::generic_category());
        return;
    }
    HANDLE kept = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &kept, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        error.assign(errnoOf(GetLastError()), std::generic_category());
        CloseHandle(handle);
        DeleteFileW(file.c_str());
        return;
    }
    // Binary, or the C library would write each byte 10 as 13 and 10.
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), 0);
    if (descriptor < 0) CloseHandle(handle);
    stream_ = descriptor >= 0 && _setmode(descriptor, _O_BINARY) != -1 ? _wfdopen(descriptor, L"wb") : nullptr;
    if (stream_) {
        kept_ = reinterpret_cast<std::intptr_t>(kept);
        return;
    }
    error.assign(errno != 0 ? errno : EIO, std::generic_category());
    if (descriptor >= 0) _close(descriptor);
    CloseHandle(kept);
    DeleteFileW(file.c_str());
}

NewFile::NewFile(NewFile&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), kept_(std::exchange(other.kept_, none)) {}

NewFile::~NewFile() {
    if (stream_) std::fclose(stream_);
    if (kept_ != none) CloseHandle(reinterpret_cast<HANDLE>(kept_));
}

std::FILE* NewFile::takeStream() noexcept { return std::exchange(stream_, nullptr); }

std::error_code NewFile::flush() const noexcept {
    if (kept_ == none) return std::make_error_code(std::errc::bad_file_descriptor);
    if (FlushFileBuffers(reinterpret_cast<HANDLE>(kept_))) return {};
    const DWORD error = GetLastError();
    // A device or file system that keeps nothing back to flush.
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) return {};
    return {errnoOf(error), std::generic_category()};
}

// Written through, the renaming has reached the disk when the call returns; the folder needs no flush of its own.
std::error_code putInPlace(const std::filesystem::path& from, const std::filesystem::path& to, bool& renamed) {
    renamed = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (renamed) return {};
    return {errnoOf(GetLastError()), std::generic_category()};
}

}  // namespace qv::platform
