// The contents of a BMP file, checked so that whoever reads them stays inside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qv::platform {

struct BitmapSize {
    int width, height;

    bool operator==(const BitmapSize&) const = default;
};

/// An uncompressed device-independent bitmap: views of the file's bytes.
struct Dib {
    std::span<const std::uint8_t> info;     ///< the information header with its colour table
    std::span<const std::uint8_t> palette;  ///< that table: blue, green, red and a spare byte for each entry
    std::span<const std::uint8_t> bits;
    BitmapSize size;
    int bitsPerPixel;
    bool topDown;
    std::size_t rowBytes;
};

/// Nothing unless the file holds every byte that its headers promise.
std::optional<Dib> parseBmpFile(std::span<const std::uint8_t> file);

}  // namespace qv::platform
