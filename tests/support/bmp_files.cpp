/*
 * Builds BMP files in memory, field by field, from a layout and a list of samples, and separately
 * the picture that a reader should get from the same samples. One overload of file() packs the
 * samples into rows and hands them to the other, which puts the headers, masks, palette and gap
 * before them. Both file() and picture() take palette colours from entry(), so the two agree.
 * Samples are listed from the top row down, whatever order the file stores.
 */
#include "tests/support/bmp_files.h"

#include <bit>

#include "tests/support/pictures.h"

namespace qv::test {

std::string littleEndian(std::uint32_t value, int bytes) {
    std::string out;
    // The cast keeps the low byte, so a negative height comes out in two's complement.
    for (int i = 0; i < bytes; ++i) out += char(value >> 8 * i);
    return out;
}

// The odd factors give each index from 0 to 255 a colour of its own.
HostColour BmpLayout::entry(int i) { return argb(255, (13 * i + 200) % 256, (91 * i + 17) % 256, (37 * i + 5) % 256); }

std::string BmpLayout::file(const std::string& pixels) const {
    std::string info;
    if (infoSize == 12) {
        info = littleEndian(12, 4) + littleEndian(width, 2) + littleEndian(height, 2) + littleEndian(1, 2) +
               littleEndian(depth, 2);
    } else {
        info = littleEndian(infoSize, 4) + littleEndian(width, 4) + littleEndian(topDown ? -height : height, 4) +
               littleEndian(1, 2) + littleEndian(depth, 2) + littleEndian(compression, 4) + littleEndian(0, 4) +
               littleEndian(2835, 4) + littleEndian(2835, 4) + littleEndian(colours, 4) + littleEndian(0, 4);
        // OS/2's header of 64 bytes holds no masks in its last 24.
        for (int i = 0; i < 4 && infoSize != 64 && 40 + 4 * i < std::min(infoSize, 56); ++i)
            info += littleEndian(masks[std::size_t(i)], 4);
        // Zeros fill the rest of a longer header, and a shorter one is cut to its size.
        info.resize(std::size_t(infoSize), '\0');
        // A header of 40 bytes has no room for masks, so they follow it, before the palette.
        if (infoSize == 40 && compression == 3) {
            for (int i = 0; i < 3; ++i) info += littleEndian(masks[std::size_t(i)], 4);
        }
    }
    for (int i = 0; i < paletteSize(); ++i) {
        const HostColour c = entry(i);
        info += {char(c.blue), char(c.green), char(c.red)};
        if (infoSize != 12) info += '\0';
    }
    info += std::string(std::size_t(gap), '\0');
    const std::size_t offset = 14 + info.size();
    return "BM" + littleEndian(std::uint32_t(offset + pixels.size()), 4) + littleEndian(0, 4) +
           littleEndian(std::uint32_t(offset), 4) + info + pixels;
}

std::string BmpLayout::file(const std::vector<std::uint32_t>& samples) const {
    std::string pixels;
    for (int row = 0; row < height; ++row) {
        // Unless topDown is set, the bottom row comes first.
        const int y = topDown ? row : height - 1 - row;
        std::string bytes;
        std::uint32_t bits = 0;
        int filled = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t sample = samples[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (depth > 8) {
                bytes += littleEndian(sample, depth / 8);
                continue;
            }
            bits = bits << depth | sample;
            // At depth 4, samples 1 and 2 make the byte 0x12.
            for (filled += depth; filled >= 8; filled -= 8) bytes += char(bits >> (filled - 8));
        }
        // Left-over bits move to the high end: 101 becomes 0xA0.
        if (filled > 0) bytes += char(bits << (8 - filled));
        // Rows end on a multiple of four bytes, so 5 become 8.
        bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
        pixels += bytes;
    }
    return file(pixels);
}

standin::Picture BmpLayout::picture(const std::vector<std::uint32_t>& samples) const {
    std::array<std::uint32_t, 4> used = masks;
    if (compression != 3)
        used = depth == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x3E0, 0x1F, 0}
                           : std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0};
    const auto level = [&](std::uint32_t sample, int channel) {
        const std::uint32_t mask = used[std::size_t(channel)];
        // Without an alpha mask the pixel is opaque, and the division by zero below is avoided.
        if (mask == 0) return 255u;
        const std::uint32_t largest = mask >> std::countr_zero(mask);
        // Of 5 bits, 16 gives 132, and 31 gives 256, which is capped.
        return std::min(255u, ((sample & mask) >> std::countr_zero(mask)) * 256 / largest);
    };
    return pictureOf({width, height}, [&](int x, int y) {
        const std::uint32_t sample = samples[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        if (depth <= 8) return entry(int(sample));
        return argb(int(level(sample, 3)), int(level(sample, 0)), int(level(sample, 1)), int(level(sample, 2)));
    });
}

}  // namespace qv::test
