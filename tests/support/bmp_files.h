// BMP files made by hand from their samples, in every depth, header and layout the format has, and what each shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "standin/picture.h"

namespace qv::test {

/// How a BMP lays out its pixels. Samples are a palette's indices, or a pixel's whole value of 16, 24 or 32 bits.
struct BmpLayout {
    int infoSize = 40, depth = 24;
    std::uint32_t compression = 0;  ///< 0 for rows as they are, 3 for `masks`
    std::array<std::uint32_t, 4> masks{};
    int colours = 0;  ///< in the palette when it is shorter than the depth indexes, else 0
    int gap = 0;      ///< bytes between the palette and the pixels
    bool topDown = false;
    int width = 13, height = 7;

    /// The palette's entry `i`, which differs from every other.
    static HostColour entry(int i);

    int paletteSize() const { return depth > 8 ? 0 : colours > 0 ? colours : 1 << depth; }
    /// The headers and the palette; `pixels` follow, in the order of the file.
    std::string file(const std::string& pixels) const;
    /// Samples of each row from the top, packed as the format packs them.
    std::string file(const std::vector<std::uint32_t>& samples) const;
    /// What `file(samples)` shows: a palette's entry, or each mask's share of its largest value in 256ths, 255 at most,
    /// so that 5 bits of 16 give 132, as the bits repeated from the top give. Without an alpha mask, opaque.
    standin::Picture picture(const std::vector<std::uint32_t>& samples) const;
};

/// Little-endian, `bytes` long.
std::string littleEndian(std::uint32_t value, int bytes);

}  // namespace qv::test
