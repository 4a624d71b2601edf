#include "standin/png_integrity.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "standin/codec_memory.h"

namespace qv::standin {
namespace {

constexpr std::string_view signature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::uint32_t longestChunk = 0x7FFF'FFFF;

constexpr auto crcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t crc = n;
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB8'8320 : 0);
        table[n] = crc;
    }
    return table;
}();

std::uint32_t addToCrc(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) crc = crcTable[(crc ^ data[i]) & 0xFF] ^ crc >> 8;
    return crc;
}

std::uint32_t adler32(const unsigned char* data, std::size_t size) {
    constexpr std::uint32_t modulus = 65521;
    // The most bytes after which b, the larger sum, still fits 32 bits without the remainder taken.
    constexpr std::size_t run = 5552;
    std::uint32_t a = 1, b = 0;
    for (std::size_t start = 0; start < size; start += run) {
        for (std::size_t i = start; i < std::min(size, start + run); ++i) b += a += data[i];
        a %= modulus;
        b %= modulus;
    }
    return b << 16 | a;
}

std::uint32_t bigEndian(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

/// The size of the image data unpacked, as the reader first guesses it, when the reader can take that; otherwise 0.
int unpackedSize(const std::array<unsigned char, 13>& header) {
    const std::uint64_t width = bigEndian(&header[0]), height = bigEndian(&header[4]);
    const int depth = header[8], colourType = header[9];
    const int samples = colourType == 3 ? 1 : (colourType & 2 ? 3 : 1) + (colourType & 4 ? 1 : 0);
    const std::uint64_t size = (width * depth + 7) / 8 * height * samples + height;
    return width > 0 && height > 0 && size <= INT_MAX ? int(size) : 0;
}

}  // namespace

const char* pngDamage(std::FILE* stream) {
    // On the heap, since the host may read a layer's picture on a plug-in's thread, whose stack may be small.
    std::vector<unsigned char> piece(65536);
    std::rewind(stream);
    if (std::fread(piece.data(), 1, signature.size(), stream) != signature.size() ||
        std::memcmp(piece.data(), signature.data(), signature.size()) != 0)
        return nullptr;

    constexpr const char* cut = "it is cut short";
    std::array<unsigned char, 13> header{};
    bool hasHeader = false, wrapped = true;
    std::vector<unsigned char> imageData;
    for (bool ended = false; !ended;) {
        std::array<unsigned char, 8> lengthAndType{};
        if (std::fread(lengthAndType.data(), 1, lengthAndType.size(), stream) != lengthAndType.size()) return cut;
        const std::uint32_t length = bigEndian(lengthAndType.data());
        if (length > longestChunk) return "a chunk is longer than a PNG allows";
        const std::string_view type(reinterpret_cast<const char*>(&lengthAndType[4]), 4);

        std::uint32_t crc = addToCrc(~0u, &lengthAndType[4], 4);
        // Read a piece at a time, so that a length which the file does not bear out costs no memory.
        for (std::uint32_t left = length; left > 0;) {
            const std::size_t got = std::fread(piece.data(), 1, std::min<std::size_t>(left, piece.size()), stream);
            if (got == 0) return cut;
            crc = addToCrc(crc, piece.data(), got);
            if (type == "IDAT") imageData.insert(imageData.end(), piece.data(), piece.data() + got);
            if (type == "IHDR" && length == header.size() && !hasHeader) {
                std::copy_n(piece.data(), header.size(), header.data());
                hasHeader = true;
            }
            left -= std::uint32_t(got);
        }
        std::array<unsigned char, 4> stored{};
        if (std::fread(stored.data(), 1, stored.size(), stream) != stored.size()) return cut;
        if (~crc != bigEndian(stored.data())) return "the checksum of a chunk fails";
        // Apple's variant keeps its image data as bare deflate, with no checksum of its own.
        wrapped &= type != "CgBI";
        ended = type == "IEND";
    }

    // What the reader would refuse anyway is left for it to say.
    const int guess = hasHeader ? unpackedSize(header) : 0;
    if (!wrapped || guess == 0 || imageData.size() < 6 || imageData.size() > INT_MAX) return nullptr;
    const CodecMemory memory;
    int size = 0;
    const std::unique_ptr<char, decltype(&stbi_image_free)> unpacked(
        stbi_zlib_decode_malloc_guesssize_headerflag(reinterpret_cast<const char*>(imageData.data()),
                                                     int(imageData.size()), guess, &size, 1),
        stbi_image_free);
    if (!unpacked) {
        if (memory.refusedAny()) throw std::bad_alloc();
        return "its image data cannot be unpacked";
    }
    if (adler32(reinterpret_cast<const unsigned char*>(unpacked.get()), std::size_t(size)) !=
        bigEndian(&imageData[imageData.size() - 4]))
        return "the checksum of its image data fails";
    return nullptr;
}

}  // namespace qv::standin
