#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qv::platform {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

/// A file system that cannot flush a file or a folder says so with one of these; it has nothing it could flush.
bool cannotFlush(int error) { return error == EINVAL || error == ENOTSUP; }

}  // namespace

NewFile::NewFile(const std::filesystem::path& file, std::error_code& error) noexcept {
    // The system takes the umask off 0666, as for a file that `fopen` makes.
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        error = lastError();
        return;
    }
    const int kept = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    stream_ = kept >= 0 ? fdopen(descriptor, "wb") : nullptr;
    if (stream_) {
        kept_ = kept;
        return;
    }
    error = lastError();
    if (kept >= 0) close(kept);
    close(descriptor);
    unlink(file.c_str());
}

NewFile::NewFile(NewFile&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), kept_(std::exchange(other.kept_, none)) {}

NewFile::~NewFile() {
    if (stream_) std::fclose(stream_);
    if (kept_ != none) close(int(kept_));
}

std::FILE* NewFile::takeStream() noexcept { return std::exchange(stream_, nullptr); }

// The data and the file's length, which reading it back needs, not its times.
std::error_code NewFile::flush() const noexcept {
    if (kept_ == none) return std::make_error_code(std::errc::bad_file_descriptor);
    if (fdatasync(int(kept_)) == 0 || cannotFlush(errno)) return {};
    return lastError();
}

// A renaming lasts once the folder that holds the new name is on the disk.
std::error_code putInPlace(const std::filesystem::path& from, const std::filesystem::path& to, bool& renamed) {
    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
    renamed = rename(from.c_str(), to.c_str()) == 0;
    if (!renamed) return lastError();
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that this user may write but not read cannot be opened to be flushed; the new name reaches the disk
    // when the file system next writes its folders out.
    if (descriptor < 0) return errno == EACCES ? std::error_code() : lastError();
    std::error_code error;
    if (fsync(descriptor) != 0 && !cannotFlush(errno)) error = lastError();
    close(descriptor);
    return error;
}

}  // namespace qv::platform
