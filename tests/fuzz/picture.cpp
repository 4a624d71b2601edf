// Any bytes as a picture file: a sound PNG, BMP or JPEG with bits flipped, cut short or carried on.
#include <stb/stb_image_write.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "standin/errors.h"
#include "tests/fuzz/fuzz.h"

namespace {

using qv::standin::Bytes;

enum Format { Png, Bmp, Jpeg, formats };

/// 5 x 4 pixels, in 24 bits where a format pads its rows, in colour that differs from pixel to pixel.
Bytes example(Format format) {
    constexpr int width = 5, height = 4;
    std::array<unsigned char, width * height * 4> pixels{};
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 37 + 11);
    Bytes file;
    const auto append = [](void* to, void* data, int size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        static_cast<Bytes*>(to)->insert(static_cast<Bytes*>(to)->end(), bytes, bytes + size);
    };
    if (format == Png) stbi_write_png_to_func(append, &file, width, height, 4, pixels.data(), 0);
    if (format == Bmp) stbi_write_bmp_to_func(append, &file, width, height, 3, pixels.data());
    if (format == Jpeg) stbi_write_jpg_to_func(append, &file, width, height, 3, pixels.data(), 90);
    return file;
}

}  // namespace

/// The first byte chooses the example, and whether the rest of the input flips its bits or only cuts it to the
/// input's length.
void qv::fuzz::fuzz(std::span<const std::uint8_t> input) {
    if (input.empty()) return;
    static const std::array<Bytes, formats> examples{example(Png), example(Bmp), example(Jpeg)};
    const auto format = Format(input[0] % formats);
    const bool onlyCut = input[0] & 0x80;
    input = input.subspan(1);
    Bytes file = examples[format];
    file.resize(onlyCut ? std::min(file.size(), input.size()) : input.size());
    if (!onlyCut) file = damaged(file, input);

    static const int descriptor = memfd_create("picture", 0);
    require(ftruncate(descriptor, 0) == 0 && pwrite(descriptor, file.data(), file.size(), 0) == std::ssize(file),
            "the file is written");
    // The BMP's last row ends in a byte of padding, which holds no pixel.
    const std::size_t whole = examples[format].size() - (format == Bmp ? 1 : 0);
    try {
        const Picture picture = loadPicture("/proc/self/fd/" + std::to_string(descriptor));
        require(!onlyCut || file.size() >= whole, "a file cut short is refused");
        require(std::min(picture.width(), picture.height()) >= 1 &&
                    std::max(picture.width(), picture.height()) <= Picture::largestSide,
                "a picture read has a size that the host takes");
    } catch (const BadInput& error) {
        const std::string_view text = error.what();
        require(!text.empty() && text.find('\n') == std::string_view::npos, "a refusal is said in one line");
    } catch (const OutOfMemory&) {
        require(!onlyCut, "a file cut short of a small picture needs little memory");
    }
}
