#include "standin/qhost/staged_file.h"

#include <cerrno>
#include <memory>
#include <random>
#include <utility>

#include "platform/interruption.h"
#include "standin/errors.h"

namespace qv::standin {
namespace {

/// Beside `file`, as `out.png.k3Rw9a.part`: the ending says what it is, and a name that is taken is passed over.
/// `shortened`, for a name that the tag would make too long, drops as much of the file's name as the tag adds: the
/// staging name is then no longer than the file's own.
std::filesystem::path stagingName(const std::filesystem::path& file, bool shortened) {
    static std::minstd_rand pick(std::random_device{}());
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string tag = ".";
    std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
    for (int i = 0; i < 6; ++i) tag += letters[letter(pick)];
    tag += ".part";
    if (!shortened) {
        std::filesystem::path name = file;
        return name += tag;
    }
    const std::filesystem::path::string_type name = file.filename().native();
    std::size_t kept = name.size() > tag.size() ? name.size() - tag.size() : 0;
    // Cut between characters: back from a unit that goes on with one, UTF-8's 10xxxxxx or UTF-16's low surrogate.
    const auto goesOn = [](auto unit) {
        if constexpr (sizeof(unit) == 1)
            return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;
        else
            return unit >= 0xDC00 && unit <= 0xDFFF;
    };
    while (kept > 0 && goesOn(name[kept])) --kept;
    std::filesystem::path staging = file.parent_path() / name.substr(0, kept);
    return staging += tag;
}

}  // namespace

void throwCannotWrite(const std::filesystem::path& file, std::error_code why, bool renaming) {
    const std::string name = "'" + file.string() + "'";
    switch (why.value()) {
        case ENOENT:
        case ENOTDIR:
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP: throw BadInput("cannot write " + name + ": give a file in a folder that exists and is writable");
        case EISDIR: throw BadInput("cannot write " + name + ": it is a folder");
        case ENAMETOOLONG: throw BadInput("cannot write " + name + ": " + why.message());
        // None of these is a fault of what was asked for.
        case ENOSPC: throw std::runtime_error("cannot write " + name + ": the disk is full");
        case EFBIG: throw std::runtime_error("cannot write " + name + ": it is larger than a file this user may write");
        default:
            throw std::runtime_error((renaming ? "cannot put " + name + " in place: " : "cannot write " + name + ": ") +
                                     why.message());
    }
}

StagedFile::StagedFile(std::filesystem::path file, const Picture& picture, PictureFormat format)
    : file_(std::move(file)) {
    platform::NewFile staged = create();
    std::error_code error;
    try {
        error = writePicture(picture, staged.takeStream(), format);
    } catch (...) {
        discard();
        throw;
    }
    // Before its name says that it is finished, so that a crash of the system cannot leave the name on a file that is
    // empty or in part.
    if (!error) error = staged.flush();
    if (error) {
        discard();
        throwCannotWrite(file_, error);
    }
}

StagedFile::StagedFile(std::filesystem::path file) : file_(std::move(file)) { create(); }

void StagedFile::tryFolder(std::filesystem::path file) { const StagedFile tried(std::move(file)); }

StagedFile::~StagedFile() { discard(); }

platform::NewFile StagedFile::create() {
    std::error_code error;
    bool shortened = false;
    // Six letters of 62 rarely meet a name that is taken; a folder full of them is no place to write.
    for (int tries = 0; tries < 100; ++tries) {
        error.clear();
        staging_ = stagingName(file_, shortened);
        // A render's band threads are joined before its frame is written: a request finds only this thread.
        if (platform::NewFile made = platform::createFileUnderWay(staging_, error)) {
            exists_ = true;
            return made;
        }
        // A name that its folder takes, but not with the tag.
        if (error == std::errc::filename_too_long && !shortened)
            shortened = true;
        else if (error != std::errc::file_exists)
            break;
    }
    throwCannotWrite(file_, error);
}

// Once the name is gone, a second signal finds nothing to remove; until then it may remove it itself.
void StagedFile::putInPlace() {
    bool renamed = false;
    const std::error_code error = platform::putInPlace(staging_, file_, renamed);
    if (renamed) {
        exists_ = false;
        platform::setFileUnderWay({});
    }
    // Renamed but not known to last, the frame is whole: it stays, but the job has failed.
    if (error) {
        discard();
        throwCannotWrite(file_, error, true);
    }
}

void StagedFile::discard() noexcept {
    if (!std::exchange(exists_, false)) return;
    std::error_code ignored;
    std::filesystem::remove(staging_, ignored);
    platform::setFileUnderWay({});
}

}  // namespace qv::standin
