// A picture file that is never seen half-written under its name: it is made under a name of its own beside that name,
// anew, so that it is nobody else's file, and renamed onto it once it is whole. The rename stays in one folder, so
// that a reader of the name finds the old file or the new one, whole.
#pragma once

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/new_file.h"
#include "standin/picture.h"

namespace qv::standin {

class StagedFile {
public:
    /// Writes `picture` into a new file beside `file`. Throws `BadInput` where `file`'s folder is missing or may not be
    /// written, another exception for anything else that kept it from being written, and leaves no file.
    StagedFile(std::filesystem::path file, const Picture& picture, PictureFormat format);
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    /// Removes the staging file unless it was put in place.
    ~StagedFile();

    /// Makes a staging file beside `file` and removes it: throws as the constructor would where none can be made.
    static void tryFolder(std::filesystem::path file);

    /// Renames it onto its file, or throws and removes it.
    void putInPlace();

private:
    /// Only makes the staging file.
    explicit StagedFile(std::filesystem::path file);

    /// Makes the staging file and names it for a second signal to remove.
    platform::NewFile create();
    void discard() noexcept;

    std::filesystem::path file_, staging_;
    bool exists_ = false;
};

/// Why `file` could not be written, as the exception that says so: a folder that is missing or may not be written,
/// or one in the file's way, is the user's to mend (`BadInput`), anything else failed on the way. `renaming` says that
/// the file was whole and could not be put in place.
[[noreturn]] void throwCannotWrite(const std::filesystem::path& file, std::error_code why, bool renaming = false);

}  // namespace qv::standin
