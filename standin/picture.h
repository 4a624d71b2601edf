// A frame as the stand-in host keeps it, and picture files.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/host_api.h"

namespace qv::standin {

struct Size {
    int width, height;

    bool operator==(const Size&) const = default;
};

/// Rows are padded, as a host's are, so that a plug-in which ignores the row pitch shows it.
class Picture {
public:
    /// The host's rectangles have 16-bit corners.
    static constexpr int largestSide = 30000;

    Picture() = default;
    explicit Picture(Size size, HostColour colour = {});
    /// For a reader, which writes every pixel: the rows are left as fresh memory comes, and a large block costs no
    /// page until it is written, so a file found cut short costs only the rows that it held. `padRows` lays the
    /// padding once every row is written.
    static Picture unwritten(Size size);
    void padRows();

    Size size() const { return size_; }
    int width() const { return size_.width; }
    int height() const { return size_.height; }
    HostColour& at(int x, int y) { return pixels_[std::size_t(y) * pitch() + x]; }
    const HostColour& at(int x, int y) const { return pixels_[std::size_t(y) * pitch() + x]; }

    /// The host's view of it.
    Frame frame() const;
    /// False when something has written between the rows.
    bool paddingIntact() const;

    bool operator==(const Picture&) const = default;

private:
    std::size_t pitch() const { return (std::size_t(size_.width) / 16 + 1) * 16; }

    /// Makes each pixel as a `HostColour` is made by itself: not at all.
    template <class T>
    struct LeftUnwritten : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = LeftUnwritten<U>;
        };
        template <class U>
        void construct(U* at) noexcept {
            ::new (static_cast<void*>(at)) U;
        }
        template <class U, class... Arguments>
        void construct(U* at, Arguments&&... arguments) {
            std::construct_at(at, std::forward<Arguments>(arguments)...);
        }
    };

    Size size_{};
    std::vector<HostColour, LeftUnwritten<HostColour>> pixels_;
};

/// Throws `BadInput` that says what is wrong with the file, or `OutOfMemory`.
Picture loadPicture(const std::filesystem::path& file);

enum class PictureFormat { Png, Bmp };

/// By the file's ending. Throws `BadInput`.
PictureFormat formatOf(const std::filesystem::path& file);

/// Straight RGBA, bytes unchanged. Returns what kept the file from being written, if anything; throws `std::bad_alloc`
/// when memory runs short. Either way no file is left.
[[nodiscard]] std::error_code savePicture(const Picture& picture, const std::filesystem::path& file,
                                          PictureFormat format);
/// The same, into a stream just opened for it, which it closes whatever happens. What it wrote stays in the file.
[[nodiscard]] std::error_code writePicture(const Picture& picture, std::FILE* stream, PictureFormat format);

}  // namespace qv::standin
