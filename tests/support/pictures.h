// Making small pictures and comparing them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "standin/picture.h"

namespace qv {

void PrintTo(const HostColour& colour, std::ostream* out);

namespace test {

using standin::Picture;
using standin::Size;

/// Each value's low byte.
HostColour argb(int alpha, int red, int green, int blue);
inline HostColour grey(int level) { return argb(255, level, level, level); }

Picture pictureOf(Size size, const std::function<HostColour(int x, int y)>& colourAt);
/// Random in all four channels, and the same for the same seed.
Picture noisePicture(Size size, unsigned seed = 1);

/// A chunk of a PNG file made by hand: its length, type, data and checksum.
std::string pngChunk(const std::string& type, const std::string& data);
inline const std::string pngSignature("\x89PNG\r\n\x1a\n", 8);
/// `data` as a zlib stream of stored blocks, with its Adler-32: what a PNG's image data holds, uncompressed.
std::string zlibStored(const std::string& data);
/// A PNG in RGBA of `depth` bits that claims one row as wide as the format can say, 2^31 - 1 pixels, and holds
/// `imageData`.
std::string widestRowPng(int depth, bool interlaced, const std::string& imageData);
/// `rows` and `more` in a zlib stream that goes on after them to a block that cannot be unpacked: fixed codes whose
/// first match names distance code 30, which deflate leaves undefined.
std::string zlibBreakingAfter(const std::string& rows, const std::string& more);
/// A PNG of one row of `width` pixels, indices of 2 bits taken from the high bits of `indices` down, and the rest of
/// that byte its padding; a palette of `entries` greys, 40 levels apart from 10; and `alphas` in a tRNS, if any.
std::string palettePng(int width, std::uint8_t indices, int entries, const std::string& alphas = "");

enum class Format { Png, Bmp, Jpeg };
/// `picture` as the codecs' writer makes it: a PNG in RGBA with one chunk of image data, a BMP or JPEG in 24 bits, so
/// that the rows of a BMP 6 pixels wide are padded.
std::string encoded(const Picture& picture, Format format);
/// How `libjpegEncoded` codes a picture, at quality 90 with colour sampled at every pixel.
struct JpegCoding {
    /// Its red, green and blue in YCbCr, or its four channels (red, green, blue, alpha) as the samples of C, M, Y and
    /// K, kept as they are or in YCCK, with the Adobe marker that says so.
    enum class Colours { YCbCr, Cmyk, Ycck } colours = Colours::YCbCr;
    bool progressive = false;
    /// A restart marker after each of this many rows of blocks; none for 0.
    int restartRows = 0;
};
std::string libjpegEncoded(const Picture& picture, const JpegCoding& coding = {});
/// Where the segment of a JPEG with this marker starts, at its 0xFF.
std::size_t jpegSegment(const std::string& jpeg, char marker);
/// Where the segment that starts at `at` ends: after its marker and the length that counts itself.
std::size_t jpegSegmentEnd(const std::string& jpeg, std::size_t at);
/// Every segment with this marker taken out.
std::string jpegWithout(std::string jpeg, char marker);
/// The writer's scan codes colour with DC and AC tables 1; here with tables 3, which the file never defines and the
/// standard does not give.
std::string jpegOfUndefinedHuffmanTables(std::string jpeg);

struct Tolerance {
    int levels = 0;
    /// Compare only here; right and bottom are exclusive.
    std::optional<HostRect> inside;
};

/// For `EXPECT_TRUE`; a failure tells how many pixels differ, and the first.
testing::AssertionResult samePicture(const Picture& actual, const Picture& expected, const Tolerance& tolerance = {});

}  // namespace test
}  // namespace qv
