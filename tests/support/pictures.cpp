/*
 * Makes small pictures for tests, writes them as PNG, BMP and JPEG bytes, and compares two
 * pictures within a tolerance. Hand-made PNGs are put together from pngChunk and zlibStored, which
 * lets a test choose bytes that no ordinary encoder would write. The encoded and libjpegEncoded
 * functions leave the coding to the libraries, and the other JPEG functions find, remove or alter
 * segments in bytes already encoded.
 */
#include "tests/support/pictures.h"

#include <stb/stb_image_write.h>

#include <cstdio>
// After <cstdio>, which it needs and does not include.
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace qv {

// The unary plus promotes each 8-bit channel to int, or the stream would print it as a character.
void PrintTo(const HostColour& colour, std::ostream* out) {
    *out << "argb(" << +colour.alpha << ", " << +colour.red << ", " << +colour.green << ", " << +colour.blue << ")";
}

namespace test {

HostColour argb(int alpha, int red, int green, int blue) {
    return {std::uint8_t(alpha), std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue)};
}

// Calls colourAt once for each pixel, row by row from the left; noisePicture relies on this order
// to repeat itself for a seed.
Picture pictureOf(Size size, const std::function<HostColour(int, int)>& colourAt) {
    Picture picture(size);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) picture.at(x, y) = colourAt(x, y);
    }
    return picture;
}

std::string pngChunk(const std::string& type, const std::string& data) {
    // The checksum covers the type and the data but not the length, so an empty IEND still has
    // one: AE 42 60 82.
    std::uint32_t crc = ~0u;
    for (const char c : type + data) {
        crc ^= std::uint8_t(c);
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    std::string chunk;
    const auto word = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) chunk += char(value >> shift);
    };
    word(std::uint32_t(data.size()));
    chunk += type + data;
    word(~crc);
    return chunk;
}

std::string zlibStored(const std::string& data) {
    std::string stream("\x78\x01", 2);
    constexpr std::size_t longestBlock = 65535;
    std::size_t at = 0;
    // Runs once even for empty data, because the stream needs a final block. Data of 65536 bytes
    // makes two blocks, of 65535 and 1, and only the second is marked as last.
    do {
        const std::size_t length = std::min(longestBlock, data.size() - at);
        const bool last = at + length == data.size();
        // The final flag is the low bit, with block type 0 above it; the length and its complement
        // follow, low byte first. A last block of 5 bytes starts 01 05 00 FA FF.
        stream += {char(last), char(length), char(length >> 8), char(~length), char(~length >> 8)};
        stream += data.substr(at, length);
        at += length;
    } while (at < data.size());
    std::uint32_t a = 1, b = 0;
    for (const char c : data) {
        a = (a + std::uint8_t(c)) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = b << 16 | a;
    for (int shift = 24; shift >= 0; shift -= 8) stream += char(adler >> shift);
    return stream;
}

std::string widestRowPng(int depth, bool interlaced, const std::string& imageData) {
    const std::string header{'\x7f', '\xff', '\xff', '\xff', 0, 0, 0, 1, char(depth), 6, 0, 0, char(interlaced)};
    return pngSignature + pngChunk("IHDR", header) + pngChunk("IDAT", imageData) + pngChunk("IEND", "");
}

std::string zlibBreakingAfter(const std::string& rows, const std::string& more) {
    // Together the two strings must fit one stored block, at most 65535 bytes, since only the
    // first block's flag is cleared below.
    std::string stream = zlibStored(rows + more);
    stream[2] = 0;  // its one stored block is not the last
    // The Adler-32 gives way to the broken block. Read from the low bit up, 03 3E is a final flag
    // 1, type 01 for fixed codes, 0000001 for a match of length 3, then 11110, distance code 30.
    return stream.substr(0, stream.size() - 4) + "\x03\x3e";
}

// One byte holds four indices, so width is at most 4: with indices 0x1B and width 3 the pixels are
// entries 0, 1 and 2, and the last two bits are padding.
std::string palettePng(int width, std::uint8_t indices, int entries, const std::string& alphas) {
    std::string palette;
    for (int i = 0; i < entries; ++i) palette += std::string(3, char(10 + 40 * i));
    const std::string header{0, 0, 0, char(width), 0, 0, 0, 1, 2, 3, 0, 0, 0};
    return pngSignature + pngChunk("IHDR", header) + pngChunk("PLTE", palette) +
           (alphas.empty() ? "" : pngChunk("tRNS", alphas)) + pngChunk("IDAT", zlibStored({'\0', char(indices)})) +
           pngChunk("IEND", "");
}

std::string encoded(const Picture& picture, Format format) {
    const int width = picture.width(), height = picture.height(), channels = format == Format::Png ? 4 : 3;
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const HostColour c = picture.at(x, y);
            pixels.insert(pixels.end(), {c.red, c.green, c.blue, c.alpha});
            if (channels == 3) pixels.pop_back();
        }
    }
    std::string file;
    // The writer may hand over the file in several pieces, so each is added to the end of the
    // string.
    const auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), std::size_t(size));
    };
    if (format == Format::Png) stbi_write_png_to_func(append, &file, width, height, channels, pixels.data(), 0);
    if (format == Format::Bmp) stbi_write_bmp_to_func(append, &file, width, height, channels, pixels.data());
    if (format == Format::Jpeg) stbi_write_jpg_to_func(append, &file, width, height, channels, pixels.data(), 90);
    return file;
}

std::string libjpegEncoded(const Picture& picture, const JpegCoding& coding) {
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // With a null buffer, libjpeg allocates one and enlarges it as needed. The pointer and size
    // are final only after jpeg_finish_compress, and the buffer is the caller's to free.
    jpeg_mem_dest(&jpeg, &bytes, &size);
    const bool inInk = coding.colours != JpegCoding::Colours::YCbCr;
    jpeg.image_width = JDIMENSION(picture.width());
    jpeg.image_height = JDIMENSION(picture.height());
    jpeg.input_components = inInk ? 4 : 3;
    jpeg.in_color_space = inInk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&jpeg);
    if (inInk) jpeg_set_colorspace(&jpeg, coding.colours == JpegCoding::Colours::Cmyk ? JCS_CMYK : JCS_YCCK);
    // Must follow the choice of colour space, which sets sampling factors of its own and would
    // halve the resolution of the colour channels.
    for (int c = 0; c < jpeg.num_components; ++c) jpeg.comp_info[c].h_samp_factor = jpeg.comp_info[c].v_samp_factor = 1;
    jpeg_set_quality(&jpeg, 90, TRUE);
    // The scan script depends on the components and their colour space, so both must be settled by
    // now.
    if (coding.progressive) jpeg_simple_progression(&jpeg);
    jpeg.restart_in_rows = coding.restartRows;
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<unsigned char> row;
    // jpeg_write_scanlines advances next_scanline, which is also the row to read from the picture.
    while (jpeg.next_scanline < jpeg.image_height) {
        row.clear();
        for (int x = 0; x < picture.width(); ++x) {
            const HostColour c = picture.at(x, int(jpeg.next_scanline));
            row.insert(row.end(), {c.red, c.green, c.blue, c.alpha});
            if (!inInk) row.pop_back();
        }
        JSAMPROW samples = row.data();
        jpeg_write_scanlines(&jpeg, &samples, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    std::string file(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return file;
}

std::size_t jpegSegment(const std::string& jpeg, char marker) { return jpeg.find(std::string{'\xFF', marker}); }

std::size_t jpegSegmentEnd(const std::string& jpeg, std::size_t at) {
    // The length is stored high byte first and counts its own two bytes but not the marker: a
    // segment at 20 with length 00 10 ends at 38.
    return at + 2 + (std::uint8_t(jpeg[at + 2]) << 8 | std::uint8_t(jpeg[at + 3]));
}

std::string jpegWithout(std::string jpeg, char marker) {
    for (std::size_t at; (at = jpegSegment(jpeg, marker)) != std::string::npos;)
        jpeg.erase(at, jpegSegmentEnd(jpeg, at) - at);
    return jpeg;
}

std::string jpegOfUndefinedHuffmanTables(std::string jpeg) {
    // The file must have a scan. Component 0 keeps its tables; with three components, the bytes at
    // scan + 8 and scan + 10 change, each holding the DC table in its high half and the AC table
    // in its low half.
    const std::size_t scan = jpegSegment(jpeg, '\xDA');
    // After the scan's marker, length and count of components: each component's number and its tables.
    for (int component = 1; component < std::uint8_t(jpeg[scan + 4]); ++component)
        jpeg[scan + 5 + 2 * component + 1] = '\x33';
    return jpeg;
}

Picture noisePicture(Size size, unsigned seed) {
    std::mt19937 random(seed);
    return pictureOf(size, [&](int, int) {
        // One draw serves all four channels, as argb keeps only low bytes: 0x11223344 gives alpha
        // 0x44, red 0x33, green 0x22 and blue 0x11.
        const int word = int(random());
        return argb(word, word >> 8, word >> 16, word >> 24);
    });
}

testing::AssertionResult samePicture(const Picture& actual, const Picture& expected, const Tolerance& tolerance) {
    if (actual.size() != expected.size()) return testing::AssertionFailure() << "the sizes differ";
    // The area is clipped to the picture below, so one that lies wholly outside compares nothing
    // and succeeds.
    const HostRect area = tolerance.inside.value_or(actual.frame().extentHint);
    int differing = 0;
    testing::Message first;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, actual.height()); ++y) {
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, actual.width()); ++x) {
            const HostColour a = actual.at(x, y);
            const HostColour e = expected.at(x, y);
            const int distance = std::max({std::abs(a.alpha - e.alpha), std::abs(a.red - e.red),
                                           std::abs(a.green - e.green), std::abs(a.blue - e.blue)});
            // A pixel counts by its worst channel, and a distance equal to the tolerance still
            // passes. The count rises only for differing pixels, so the message keeps the first.
            if (distance > tolerance.levels && differing++ == 0)
                first << "(" << x << ", " << y << ") is " << testing::PrintToString(a) << ", not "
                      << testing::PrintToString(e);
        }
    }
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differing << " pixels differ; " << first;
}

}  // namespace test
}  // namespace qv
