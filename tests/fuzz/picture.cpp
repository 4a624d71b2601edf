// Any bytes as a picture file: a sound PNG, BMP or JPEG with bits flipped, cut short or carried on.
#include <stb/stb_image_write.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "standin/errors.h"
#include "tests/fuzz/fuzz.h"

namespace {

using qv::standin::Bytes;

enum Format { Png, Bmp, Jpeg };

/// A sound file, and how much of it the reader needs.
struct Example {
    Bytes file;
    std::size_t whole;
};

/// 5 x 4 pixels, in 24 bits where a format pads its rows, in colour that differs from pixel to pixel.
Example example(Format format) {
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
    // The BMP's last row ends in a byte of padding, which holds no pixel.
    return {file, file.size() - (format == Bmp ? 1 : 0)};
}

std::string littleEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char(value >> 8 * i);
    return out;
}

/// A header of 40 bytes or more, of 5 x 4 (or 5 x -4, top-down): its first 40, then the rest of it and what follows
/// it, masks or a palette.
std::string info(int size, int height, int depth, int compression, int colours, const std::string& rest) {
    std::string header = littleEndian(size, 4) + littleEndian(5, 4) + littleEndian(std::uint32_t(height), 4) +
                         littleEndian(1, 2) + littleEndian(depth, 2) + littleEndian(compression, 4) +
                         std::string(12, '\0') + littleEndian(colours, 4) + littleEndian(0, 4);
    return header + rest;
}

/// A palette of `colours` entries of 4 bytes, or of 3 for OS/2's first header.
std::string palette(int colours, int entryBytes) {
    std::string entries;
    for (int i = 0; i < colours; ++i)
        entries +=
            std::string{char(40 * i), char(90 * i + 7), char(200 - 30 * i), 0}.substr(0, std::size_t(entryBytes));
    return entries;
}

/// `info` and the pixels `gap` bytes after it; the reader needs all but the last row's `padding`.
Example bmpOf(const std::string& info, const std::string& pixels, int gap = 0, int padding = 0) {
    const std::uint32_t offset = 14 + std::uint32_t(info.size() + std::size_t(gap));
    const std::string file = "BM" + littleEndian(offset + std::uint32_t(pixels.size()), 4) + littleEndian(0, 4) +
                             littleEndian(offset, 4) + info + std::string(std::size_t(gap), '\0') + pixels;
    return {Bytes(file.begin(), file.end()), file.size() - std::size_t(padding)};
}

/// BMPs of other depths, headers and codings, each of 5 x 4 pixels.
std::vector<Example> bmpExamples() {
    using namespace std::string_literals;
    const std::string masks565 = littleEndian(0xF800, 4) + littleEndian(0x7E0, 4) + littleEndian(0x1F, 4);
    const std::string masksBgra = littleEndian(0xFF0000, 4) + littleEndian(0xFF00, 4) + littleEndian(0xFF, 4) +
                                  littleEndian(0xFF000000, 4) + std::string(124 - 56, '\0');
    std::string rows1, rows4, rows16, rows32;
    for (int y = 0; y < 4; ++y) {
        rows1 += std::string{char(0xA8 >> y), 0, 0, 0};
        rows4 += std::string{char(0x12 - y % 2), char(0x20 + y % 3), char(0x10), 0};
        for (int x = 0; x < 5; ++x) rows16 += littleEndian(std::uint32_t(0x1234 * (x + 1) + 0x777 * y), 2);
        rows16 += "\0\0"s;
        for (int x = 0; x < 5; ++x)
            rows32 += littleEndian(0x80402010u * std::uint32_t(x + 1) + 0x01030507u * std::uint32_t(y), 4);
    }
    const std::string os2 = littleEndian(12, 4) + littleEndian(5, 2) + littleEndian(4, 2) + littleEndian(1, 2) +
                            littleEndian(1, 2) + palette(2, 3);
    // Each ends its bitmap before its last row is full, so that the reader needs every byte.
    const std::string runs8 = "\x03\x01\0\x03\x02\x03\x01\0\0\0\0\x02\x01\x01\x02\x02\0\0\x04\x03\0\x01"s;
    const std::string runs4 = "\x05\x12\0\0\0\x04\x34\x56\0\0\0\x02\x02\x01\x02\x70\0\x01"s;
    return {bmpOf(os2, rows1, 0, 3),
            bmpOf(info(40, 4, 4, 0, 3, palette(3, 4)), rows4, 6, 1),
            bmpOf(info(40, -4, 16, 3, 0, masks565), rows16, 0, 2),
            bmpOf(info(124, -4, 32, 3, 0, masksBgra), rows32),
            bmpOf(info(40, 4, 8, 1, 4, palette(4, 4)), runs8),
            bmpOf(info(108, 4, 4, 2, 8, std::string(108 - 40, '\0') + palette(8, 4)), runs4)};
}

}  // namespace

/// The first byte chooses the example, and whether the rest of the input flips its bits or only cuts it to the
/// input's length.
void qv::fuzz::fuzz(std::span<const std::uint8_t> input) {
    if (input.empty()) return;
    static const std::vector<Example> examples = [] {
        std::vector<Example> all{example(Png), example(Bmp), example(Jpeg)};
        for (Example& bmp : bmpExamples()) all.push_back(std::move(bmp));
        return all;
    }();
    const Example& chosen = examples[(input[0] & 0x7F) % examples.size()];
    const bool onlyCut = input[0] & 0x80;
    input = input.subspan(1);
    Bytes file = chosen.file;
    file.resize(onlyCut ? std::min(file.size(), input.size()) : input.size());
    if (!onlyCut) file = damaged(file, input);

    static const int descriptor = memfd_create("picture", 0);
    require(ftruncate(descriptor, 0) == 0 && pwrite(descriptor, file.data(), file.size(), 0) == std::ssize(file),
            "the file is written");
    try {
        const Picture picture = loadPicture("/proc/self/fd/" + std::to_string(descriptor));
        require(!onlyCut || file.size() >= chosen.whole, "a file cut short is refused");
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
