// A file made anew for writing, and put in place for good. A program that writes under a name of its own choosing must
// not take over a file that someone else keeps under that name; and a file that it says is finished must still be
// whole after a power cut or a crash of the system, not a name on an empty or partial file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qv::platform {

class NewFile {
public:
    /// Opens `file` for writing bytes as they are, only if nothing of that name exists yet; it gets the permissions
    /// that any newly made file gets (on Linux 0666 less the umask). Otherwise it holds no file, and `error` says why:
    /// EEXIST where something is there already.
    NewFile(const std::filesystem::path& file, std::error_code& error) noexcept;
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&&) = delete;
    ~NewFile();

    explicit operator bool() const noexcept { return stream_ != nullptr || kept_ != none; }

    /// The stream to write it through, once; whoever takes it closes it.
    std::FILE* takeStream() noexcept;

    /// Once the stream is closed, brings what was written through it to the disk. A file system that has no way to
    /// do so is taken at its word.
    [[nodiscard]] std::error_code flush() const noexcept;

private:
    static constexpr std::intptr_t none = -1;

    std::FILE* stream_ = nullptr;
    /// The file's own descriptor or handle, open beside the stream's, which is closed by the time it is flushed.
    std::intptr_t kept_ = none;
};

/// Renames `from` onto `to`, which may exist, in one folder, and brings the renaming to the disk before it returns.
/// Says why it could not; `renamed` says whether `to` is in place, whole, if not for good. Throws `std::bad_alloc`,
/// before it renames anything, when memory runs short.
[[nodiscard]] std::error_code putInPlace(const std::filesystem::path& from, const std::filesystem::path& to,
                                         bool& renamed);

}  // namespace qv::platform
