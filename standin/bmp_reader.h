// Reading BMP files of every depth, header and compression that their writers use, from the file a row at a time,
// straight into the picture, the same on every system. Nothing is taken that the file does not hold.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "platform/picture_codecs.h"

namespace qv::standin {

/// Why a BMP is not read. Its text completes "it is damaged: " when `damaged`, and stands alone when the file is of a
/// kind that the reader does not read.
class BmpRefused : public std::runtime_error {
public:
    BmpRefused(bool isDamaged, const char* why) : std::runtime_error(why), damaged(isDamaged) {}

    bool damaged;
};

/// What a BMP's headers say, checked against one another, before a pixel is read.
struct BmpHeader {
    enum class Coding { Plain, Rle8, Rle4 };

    int width, height;  ///< as the file gives them; the reader's caller judges them
    bool topDown;
    int depth;
    Coding coding;
    /// For 16, 24 and 32 bits: where red, green, blue and alpha lie in a pixel's value. No alpha is 0.
    std::array<std::uint32_t, 4> masks;
    std::array<HostColour, 256> palette;
    int colours;  ///< in the palette; 0 above 8 bits
    std::uint32_t pixelsAt;
};

/// Reads the headers and the palette from `stream`'s start. Throws `BmpRefused`.
BmpHeader readBmpHeader(std::FILE* stream);

/// Reads the pixels that `header` describes into the rows that `sink` gives. Throws `BmpRefused`, and what
/// `sink.begin` throws. A compressed bitmap is walked to its end once before `sink.begin`, so that a damaged one is
/// refused before its picture is made.
void readBmpPixels(std::FILE* stream, const BmpHeader& header, platform::PictureSink& sink);

}  // namespace qv::standin
