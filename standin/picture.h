// A frame as the stand-in host keeps it, and picture files.
#pragma once

#include <cstdio>
#include <filesystem>
#include <system_error>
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

    Size size_{};
    std::vector<HostColour> pixels_;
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
