#include "standin/picture.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
// After <cstdio>, which it needs and does not include.
#include <jpeglib.h>

// After <jpeglib.h>, whose configuration decides which codes there are.
#include <jerror.h>

// A reader of PNG of its own, hidden in this file, to hold the host's reader to.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <array>
#include <cmath>
#include <csetjmp>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <span>

#include "standin/errors.h"
#include "tests/support/bmp_files.h"
#include "tests/support/pictures.h"

namespace qv::test {
namespace {

using namespace standin;
namespace fs = std::filesystem;

class PictureFiles : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }

    fs::path write(const std::string& bytes) const {
        std::ofstream(folder / "picture", std::ios::binary) << bytes;
        return folder / "picture";
    }
    /// Whether a file of these bytes shows `expected`; a refusal says why not.
    testing::AssertionResult shows(const std::string& bytes, const Picture& expected) const {
        try {
            return samePicture(loadPicture(write(bytes)), expected);
        } catch (const BadInput& error) {
            return testing::AssertionFailure() << error.what();
        }
    }
    /// What the reader says of a file with these bytes; empty when it takes it.
    std::string refusal(const std::string& bytes) const {
        try {
            loadPicture(write(bytes));
            return "";
        } catch (const BadInput& error) {
            return error.what();
        }
    }

    const fs::path folder = fs::temp_directory_path() / ("picture-test-" + std::to_string(getpid()));
    const Picture opaque = pictureOf({6, 4}, [](int x, int y) { return argb(255, 40 * x, 60 * y, 255 - 9 * x * y); });
    const std::string png = encoded(opaque, Format::Png);
    // The one chunk of image data, at its place in what the writer makes.
    const std::string imageData = png.substr(41, png.size() - 41 - 4 - 12);
};

// ---- Sound PNG of every kind

/// A PNG made by hand from its samples, `depth` bits each, with its image data stored and each row unfiltered, and
/// what it shows, worked out from the samples as the format defines them.
struct HandMadePng {
    int colourType, depth;
    bool interlaced, transparency;

    static constexpr int width = 13, height = 7;

    int channels() const { return std::array{1, 0, 3, 1, 2, 0, 4}[colourType]; }

    std::string file(const std::vector<int>& samples, const std::string& palette, const std::string& clear) const {
        const auto word = [](std::uint32_t value) {
            return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        };
        std::string header = word(width) + word(height);
        header += {char(depth), char(colourType), 0, 0, char(interlaced)};

        // Adam7: where each pass starts and how far apart its pixels lie, across and down.
        static constexpr std::array<std::array<int, 4>, 7> adam7{
            {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
        std::string raw;
        for (const auto [x0, y0, dx, dy] : interlaced ? std::span(adam7) : std::span(adam7).first(0)) {
            if (x0 >= width || y0 >= height) continue;
            for (int y = y0; y < height; y += dy) raw += row(samples, y, x0, dx);
        }
        if (!interlaced) {
            for (int y = 0; y < height; ++y) raw += row(samples, y, 0, 1);
        }
        std::string file = pngSignature + pngChunk("IHDR", header);
        if (colourType == 3) file += pngChunk("PLTE", palette);
        if (transparency) file += pngChunk("tRNS", clear);
        return file + pngChunk("IDAT", zlibStored(raw)) + pngChunk("IEND", "");
    }

    /// A filter byte of 0, then the samples of the pixels from `x0`, `dx` apart, packed from the high bit down.
    std::string row(const std::vector<int>& samples, int y, int x0, int dx) const {
        std::string bytes(1, '\0');
        int bits = 0, filled = 0;
        for (int x = x0; x < width; x += dx) {
            for (int c = 0; c < channels(); ++c) {
                bits = bits << depth | samples[(y * width + x) * channels() + c];
                for (filled += depth; filled >= 8; filled -= 8) bytes += char(bits >> (filled - 8));
            }
        }
        if (filled > 0) bytes += char(bits << (8 - filled));
        return bytes;
    }

    /// Grey of fewer than 8 bits is spread over the levels, and 16 bits lose their low byte. A palette's entry or a
    /// colour that `tRNS` names is seen through; a palette's entries past its transparency are opaque.
    Picture expected(const std::vector<int>& samples, const std::string& palette, const std::string& clear) const {
        const auto level = [&](int sample) { return depth == 16 ? sample >> 8 : sample * 255 / ((1 << depth) - 1); };
        return pictureOf({width, height}, [&](int x, int y) {
            const int* s = &samples[(y * width + x) * channels()];
            if (colourType == 3) {
                const auto entry = [&](int i) { return int(std::uint8_t(palette[3 * s[0] + i])); };
                const int alpha = transparency && s[0] < std::ssize(clear) ? std::uint8_t(clear[s[0]]) : 255;
                return argb(alpha, entry(0), entry(1), entry(2));
            }
            const bool colour = colourType & 2, withAlpha = colourType & 4;
            bool seeThrough = transparency;
            for (int c = 0; c < (colour ? 3 : 1) && transparency; ++c)
                seeThrough &= (std::uint8_t(clear[2 * c]) << 8 | std::uint8_t(clear[2 * c + 1])) == s[c];
            const int alpha = withAlpha ? level(s[colour ? 3 : 1]) : seeThrough ? 0 : 255;
            return colour ? argb(alpha, level(s[0]), level(s[1]), level(s[2]))
                          : argb(alpha, level(s[0]), level(s[0]), level(s[0]));
        });
    }
};

TEST_F(PictureFiles, SoundPngsOfEveryKindShowWhatTheirSamplesSay) {
    std::vector<HandMadePng> kinds;
    for (const bool interlaced : {false, true}) {
        for (const auto& [colourType, depth] : {std::pair{0, 1},
                                                {0, 2},
                                                {0, 4},
                                                {0, 8},
                                                {0, 16},
                                                {2, 8},
                                                {2, 16},
                                                {3, 1},
                                                {3, 2},
                                                {3, 4},
                                                {3, 8},
                                                {4, 8},
                                                {4, 16},
                                                {6, 8},
                                                {6, 16}}) {
            for (const bool transparency : {false, true}) {
                if (!transparency || !(colourType & 4)) kinds.push_back({colourType, depth, interlaced, transparency});
            }
        }
    }
    std::mt19937 random(23);
    for (const HandMadePng& kind : kinds) {
        std::vector<int> samples(HandMadePng::width * HandMadePng::height * kind.channels());
        for (int& sample : samples) sample = int(random() % (1u << kind.depth));
        std::string palette, clear;
        for (int i = 0; i < 3 << kind.depth && kind.colourType == 3; ++i) palette += char(random());
        // The first pixel's colour is seen through, or, in a palette, the first few entries are partly.
        for (int c = 0; c < (kind.colourType == 2 ? 3 : 1) && kind.colourType != 3; ++c)
            clear += {char(samples[c] >> 8), char(samples[c])};
        for (int i = 0; i < std::min(3, 1 << kind.depth) && kind.colourType == 3; ++i) clear += char(random());

        const std::string file = kind.file(samples, palette, clear);
        const Picture read = loadPicture(write(file));
        const std::string name = "colour type " + std::to_string(kind.colourType) + ", " + std::to_string(kind.depth) +
                                 " bits" + (kind.interlaced ? ", interlaced" : "") +
                                 (kind.transparency ? ", with tRNS" : "");
        EXPECT_TRUE(samePicture(read, kind.expected(samples, palette, clear))) << name;

        // As the reader that the host had before reads it.
        int width = 0, height = 0;
        const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgba(
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), int(file.size()), &width, &height,
                                  nullptr, 4),
            stbi_image_free);
        ASSERT_TRUE(rgba) << name;
        const stbi_uc* p = rgba.get();
        EXPECT_TRUE(samePicture(read, pictureOf({width, height},
                                                [&](int x, int y) {
                                                    const stbi_uc* c = p + 4 * (y * width + x);
                                                    return argb(c[3], c[0], c[1], c[2]);
                                                })))
            << name << ", beside the former reader";
    }
}

// ---- Sound BMP of every kind

std::string nameOf(const BmpLayout& layout) {
    std::string name = std::to_string(layout.depth) + " bits, header of " + std::to_string(layout.infoSize);
    if (layout.compression == 3) name += ", masks";
    for (const std::uint32_t mask : layout.masks) name += mask ? " " + std::to_string(mask) : "";
    if (layout.colours) name += ", " + std::to_string(layout.colours) + " colours";
    if (layout.gap) name += ", " + std::to_string(layout.gap) + " bytes before the pixels";
    return name + (layout.topDown ? ", top down" : "");
}

TEST_F(PictureFiles, SoundBmpsOfEveryKindShowWhatTheirSamplesSay) {
    std::vector<BmpLayout> layouts;
    for (const int infoSize : {12, 40, 52, 56, 64, 108, 124}) {
        for (const bool topDown : {false, true}) {
            if (topDown && infoSize == 12) continue;
            for (const int gap : {0, 6}) {
                for (const int depth : {1, 4, 8, 16, 24, 32}) {
                    layouts.push_back({.infoSize = infoSize, .depth = depth, .gap = gap, .topDown = topDown});
                    // Palettes shorter than the depth indexes; OS/2's first header has no count for one.
                    if (depth <= 8 && infoSize != 12)
                        layouts.push_back({.infoSize = infoSize,
                                           .depth = depth,
                                           .colours = depth == 1 ? 1 : 3,
                                           .gap = gap,
                                           .topDown = topDown});
                }
                using Masks = std::array<std::uint32_t, 4>;
                for (const auto& [depth, masks] : {std::pair{16, Masks{0xF800, 0x7E0, 0x1F, 0}},
                                                   {16, Masks{0x7C00, 0x3E0, 0x1F, 0}},
                                                   {16, Masks{0xF00, 0xF0, 0xF, 0xF000}},
                                                   {32, Masks{0xFF0000, 0xFF00, 0xFF, 0}},
                                                   {32, Masks{0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
                                                   {32, Masks{0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
                                                   {32, Masks{0x3F, 0x3F00, 0x3F0000, 0xC0000000}}}) {
                    // Masks come after a header of 40 bytes or in one of 52 and more, alpha from 56; OS/2's has none.
                    if (infoSize == 12 || infoSize == 64 || (masks[3] && infoSize < 56)) continue;
                    layouts.push_back({.infoSize = infoSize,
                                       .depth = depth,
                                       .compression = 3,
                                       .masks = masks,
                                       .gap = gap,
                                       .topDown = topDown});
                }
            }
        }
    }
    std::mt19937 random(26);
    for (const BmpLayout& layout : layouts) {
        std::vector<std::uint32_t> samples(std::size_t(layout.width * layout.height));
        // Of 32 bits, the spare byte too, which a plain file's reader passes over.
        const std::uint64_t values = layout.depth <= 8 ? layout.paletteSize() : std::uint64_t(1) << layout.depth;
        for (std::uint32_t& sample : samples) sample = std::uint32_t(random() % values);
        EXPECT_TRUE(shows(layout.file(samples), layout.picture(samples))) << nameOf(layout);
    }

    // An alpha mask is read as it is, though every pixel be clear.
    const BmpLayout clear{
        .infoSize = 108, .depth = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
    const std::vector<std::uint32_t> samples(std::size_t(clear.width * clear.height), 0x00C08040);
    EXPECT_TRUE(shows(clear.file(samples), Picture({13, 7}, argb(0, 0xC0, 0x80, 0x40))));
}

/// Codes of a bitmap of RLE8 or RLE4, 6 x 4, and what they show, worked by hand. Index 0 is the palette's first entry,
/// which is also what the codes pass over.
TEST_F(PictureFiles, RunLengthBmpsShowWhatTheirCodesSay) {
    const auto rle = [](int depth, const std::string& codes) {
        const BmpLayout layout{
            .depth = depth, .compression = std::uint32_t(depth == 8 ? 1 : 2), .width = 6, .height = 4};
        return layout.file(codes);
    };
    const auto rows = [](const std::array<std::array<int, 6>, 4>& indices) {
        return pictureOf({6, 4},
                         [&](int x, int y) { return BmpLayout::entry(indices[std::size_t(y)][std::size_t(x)]); });
    };
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string file;
        Picture picture;
    } cases[] = {
        // From the bottom row: a run of two 1s, three as they are (padded to an even count), a run of one 2, the end
        // of the line; a run of three 3s and the end of its line; a move 2 right and 1 up, a run of two 2s, the end.
        {"RLE8", rle(8, "\x02\x01\0\x03\x02\x03\x01\0\x01\x02\0\0\x03\x03\0\0\0\x02\x02\x01\x02\x02\0\x01"s),
         rows({{{0, 0, 2, 2, 0, 0}, {0, 0, 0, 0, 0, 0}, {3, 3, 3, 0, 0, 0}, {1, 1, 2, 3, 1, 2}}})},
        // The same in 4 bits: a run alternates the byte's two indices, and the bytes as they are hold two each.
        {"RLE4", rle(4, "\x03\x12\0\x03\x31\x20\0\0\x03\x33\0\0\0\x02\x02\x01\x02\xEE\0\x01"s),
         rows({{{0, 0, 14, 14, 0, 0}, {0, 0, 0, 0, 0, 0}, {3, 3, 3, 0, 0, 0}, {1, 2, 1, 3, 1, 2}}})},
        // A run past the end of its row is cut there, and a bitmap may end with its last pixel, without a code.
        {"RLE8 cut at the row", rle(8, "\x09\x04\0\0\x06\x05\0\0\x06\x06\0\0\x03\x07\x03\x08"s),
         rows({{{7, 7, 7, 8, 8, 8}, {6, 6, 6, 6, 6, 6}, {5, 5, 5, 5, 5, 5}, {4, 4, 4, 4, 4, 4}}})},
        // The end of the bitmap at once leaves every pixel the first colour.
        {"RLE4 ended at once", rle(4, "\0\x01"s), rows({})}};
    for (const auto& [name, file, picture] : cases) EXPECT_TRUE(shows(file, picture)) << name;
}

TEST_F(PictureFiles, WholeFilesReadAsTheyWereWritten) {
    ASSERT_EQ(png.substr(37, 4), "IDAT");
    const std::string bmp = encoded(opaque, Format::Bmp);
    // Image data in two chunks after another chunk, as many writers split it.
    const std::string split = png.substr(0, 33) + pngChunk("tEXt", std::string("Title\0six by four", 17)) +
                              pngChunk("IDAT", imageData.substr(0, 9)) + pngChunk("IDAT", imageData.substr(9)) +
                              pngChunk("IEND", "");
    // Bytes after the end of the image data's stream, which zlib's own readers pass over too.
    const std::string extra = png.substr(0, 33) + pngChunk("IDAT", imageData + "\x01\x02\x03") + pngChunk("IEND", "");
    // Its last row's padding holds no pixel.
    const std::string bmpWithoutTheLastPadding = bmp.substr(0, bmp.size() - 2);
    for (const std::string& file : {png, split, extra, bmp, bmpWithoutTheLastPadding})
        EXPECT_TRUE(samePicture(loadPicture(write(file)), opaque));
    // The padding after the last index of a row is no pixel, whatever entry its bits would name.
    const Picture threeEntries = pictureOf({3, 1}, [](int x, int) {
        const int level = 10 + 40 * x;
        return argb(x == 0 ? 0x80 : 255, level, level, level);
    });
    EXPECT_TRUE(samePicture(loadPicture(write(palettePng(3, 0b00'01'10'11, 3, "\x80"))), threeEntries));

    const Picture flat({16, 16}, argb(255, 200, 120, 40));
    EXPECT_TRUE(samePicture(loadPicture(write(encoded(flat, Format::Jpeg))), flat, {.levels = 2}));
    EXPECT_EQ(loadPicture(write(encoded(opaque, Format::Jpeg))).size(), opaque.size());
}

// ---- Damaged files

std::string withBitFlipped(std::string bytes, std::size_t at) {
    bytes[at] ^= 0x10;
    return bytes;
}

std::string bigEndian16(int value) { return {char(value >> 8), char(value)}; }

/// The frame's height and width replaced.
std::string jpegOfFrame(std::string jpeg, int width, int height) {
    return jpeg.replace(jpegSegment(jpeg, '\xC0') + 5, 4, bigEndian16(height) + bigEndian16(width));
}

/// The first component's quantisation table is table 3, which the file never defines.
std::string jpegOfAnUndefinedQuantisationTable(std::string jpeg) {
    jpeg[jpegSegment(jpeg, '\xC0') + 12] = 3;
    return jpeg;
}

/// Only the first `kept` of its coded data, then its end.
std::string jpegOfPartOfItsScan(const std::string& jpeg, double kept) {
    const std::size_t scan = jpegSegmentEnd(jpeg, jpegSegment(jpeg, '\xDA'));
    return jpeg.substr(0, scan + std::size_t(double(jpeg.size() - 2 - scan) * kept)) + "\xFF\xD9";
}

/// A BMP whose header claims `width` x `height`, `bytes` long.
std::string bmpOfSize(std::string bmp, int width, int height, std::size_t bytes) {
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = char(width >> 8 * i);
        bmp[22 + i] = char(height >> 8 * i);
    }
    bmp.resize(bytes);
    return bmp;
}

/// `bytes` little-endian bytes of `value` at `at`.
std::string withField(std::string file, std::size_t at, std::uint32_t value, int bytes = 4) {
    return file.replace(at, std::size_t(bytes), littleEndian(value, bytes));
}

TEST_F(PictureFiles, DamagedFilesAreRefusedAsDamagedByTheCheckThatFindsThem) {
    const std::string header = png.substr(0, 33), end = pngChunk("IEND", "");
    const std::string text = pngChunk("tEXt", std::string("Title\0six by four", 17));
    const std::string bmp = encoded(opaque, Format::Bmp), jpeg = encoded(opaque, Format::Jpeg);
    const Picture large = pictureOf({300, 200}, [](int x, int y) { return argb(255, x, y, x ^ y); });
    const std::string largeJpeg = encoded(large, Format::Jpeg);
    std::string badAdler = imageData;
    badAdler.back() ^= 1;
    const std::size_t crcOfTheImageData = png.size() - 12 - 4;
    const std::string fits = ": it claims more pixels than its bytes could hold";
    using namespace std::string_literals;
    const BmpLayout fourBits{.depth = 4}, threeColours{.depth = 4, .colours = 3}, plain{};
    const std::vector<std::uint32_t> fives(91, 5);
    const std::string bmp24 = plain.file(fives), runs = "\x05\x01\0\0"s;
    const struct {
        std::string check, file, cause;
    } cases[] = {
        {"the CRC of the header", withBitFlipped(png, 29), ": the checksum of a chunk fails"},
        {"the CRC of the image data", withBitFlipped(png, crcOfTheImageData), ": the checksum of a chunk fails"},
        {"the CRC of a chunk of text", header + withBitFlipped(text, 12) + pngChunk("IDAT", imageData) + end,
         ": the checksum of a chunk fails"},
        {"the CRC of a chunk after the image data",
         header + pngChunk("IDAT", imageData) + withBitFlipped(text, 12) + end, ": the checksum of a chunk fails"},
        // Inflating meets the flipped bit before the chunk's checksum is reached.
        {"inflating", withBitFlipped(png, 41 + imageData.size() / 2), ": its image data cannot be unpacked"},
        {"the Adler-32", header + pngChunk("IDAT", badAdler) + end, ": the checksum of its image data fails"},
        {"the Adler-32 in a chunk of its own, read after the last row",
         header + pngChunk("IDAT", badAdler.substr(0, badAdler.size() - 4)) +
             pngChunk("IDAT", badAdler.substr(badAdler.size() - 4)) + end,
         ": the checksum of its image data fails"},
        {"inflating", header + pngChunk("IDAT", std::string("\x78\x9c\x07\0\0\0\0", 7)) + end,
         ": its image data cannot be unpacked"},
        {"the amount of image data", header + pngChunk("IDAT", zlibStored(std::string(200, '\0'))) + end,
         ": it holds more image data than its size needs"},
        // libpng unpacks the rest after the last row, and warns of what it finds there.
        {"inflating after the last row",
         header + pngChunk("IDAT", zlibBreakingAfter(std::string(4 * (1 + 6 * 4), '\0'), std::string(8, '\0'))) + end,
         ": its image data cannot be unpacked"},
        {"the palette's indices", palettePng(4, 0b00'01'10'11, 3), ": a pixel names a colour that its palette lacks"},
        {"the palette's indices", palettePng(4, 0b01'00'00'00, 1), ": a pixel names a colour that its palette lacks"},
        {"the length of the transparency", palettePng(4, 0, 3, "\x10\x20\x30\x40"),
         ": its transparency names more colours than its palette holds"},
        {"the end of the image data", header + pngChunk("IDAT", imageData.substr(0, imageData.size() - 4)) + end,
         ": its image data is cut short"},
        {"the chunks", header + std::string("\x80\0\0\0IDAT", 8) + imageData, ": its chunks do not make a PNG"},
        {"the end of the PNG file", png.substr(0, png.size() - 12), ": it is cut short"},
        {"the end of the PNG file", png.substr(0, png.size() - 1), ": it is cut short"},
        {"the end of the BMP file", bmp.substr(0, 54), ": it is cut short"},
        {"the end of the BMP file", bmp.substr(0, 54 + (bmp.size() - 54) / 2), ": it is cut short"},
        {"the end of the BMP file", bmp.substr(0, bmp.size() - 3), ": it is cut short"},
        {"the end of the BMP file, in the palette", fourBits.file(fives).substr(0, 14 + 40 + 10), ": it is cut short"},
        {"the end of the BMP file, in RLE8", BmpLayout{.depth = 8, .compression = 1}.file(runs), ": it is cut short"},
        {"the BMP's header size", withField(bmp24, 14, 41), ": its header is of no size that a BMP header has"},
        {"the BMP's depth", withField(bmp24, 28, 7, 2), ": its depth is not one that a BMP has"},
        {"the BMP's compression against its depth", BmpLayout{.depth = 4, .compression = 1}.file(runs),
         ": its compression does not suit its depth"},
        {"the BMP's masks", BmpLayout{.depth = 16, .compression = 3, .masks = {0x7C00, 0x3E0, 0x15, 0}}.file(fives),
         ": its colour masks are not runs of bits"},
        {"the BMP's pixels against its palette", withField(fourBits.file(fives), 10, 14 + 40 + 15 * 4),
         ": its pixels start before its palette ends"},
        {"the BMP's pixels against its header", withField(bmp24, 10, 14 + 36), ": its pixels start inside its header"},
        {"the BMP's palette against its indices", threeColours.file(fives),
         ": a pixel names a colour beyond its palette"},
        {"the BMP's palette against its indices, in RLE4",
         BmpLayout{.depth = 4, .compression = 2, .colours = 3}.file("\x02\x25\0\x01"s),
         ": a pixel names a colour beyond its palette"},
        {"a warning of the JPEG codec: the end of the file", jpeg.substr(0, jpeg.size() / 2), ": it is cut short"},
        {"a warning of the JPEG codec: the end of the file", jpeg.substr(0, jpeg.size() - 2), ": it is cut short"},
        {"a warning of the JPEG codec: a scan 60 % short", jpegOfPartOfItsScan(largeJpeg, 0.4), ": it is cut short"},
        {"a warning of the JPEG codec: a frame of twice its scan's rows", jpegOfFrame(largeJpeg, 300, 400),
         ": it is cut short"},
        {"a warning of the JPEG codec: a frame larger than its scan", jpegOfFrame(jpeg, 2000, 2000),
         ": it is cut short"},
        {"the Huffman tables", jpegOfUndefinedHuffmanTables(largeJpeg), ": it uses a table that it never defines"},
        {"the quantisation tables", jpegOfAnUndefinedQuantisationTable(jpeg),
         ": it uses a table that it never defines"},
        {"the quantisation tables", jpegWithout(jpeg, '\xDB'), ": it uses a table that it never defines"},
        {"the size against the file's",
         pngSignature + pngChunk("IHDR", std::string("\0\0\x40\0\0\0\x40\0\x08\0\0\0\0", 13)) +
             pngChunk("IDAT", zlibStored(std::string(75, '\0'))) + end,
         fits},
        {"the size against the file's", bmpOfSize(bmp, 23171, 16384, 26 << 10), fits},
        {"the size against the file's", jpegOfFrame(jpeg, 16384, 16384), fits}};
    for (const auto& [check, file, cause] : cases) {
        const std::string said = refusal(file);
        EXPECT_TRUE(said.starts_with("cannot read '" + (folder / "picture").string() + "': it is damaged" + cause) &&
                    said.find('\n') == std::string::npos)
            << check << ": " << said;
    }
    EXPECT_EQ(cases[std::size(cases) - 3].file.size(), 143u);
}

TEST_F(PictureFiles, ACompressedBmpOfAKindThatIsNotReadIsSaidToBeSo) {
    const std::string pixels(64, '\0');
    const std::string compressed = "it is a compressed BMP of a kind that is not read";
    const struct {
        const char* kind;
        BmpLayout layout;
        std::string said;
    } cases[] = {{"JPEG inside", {.depth = 24, .compression = 4}, compressed},
                 {"PNG inside", {.depth = 24, .compression = 5}, compressed},
                 {"OS/2's Huffman 1D", {.infoSize = 64, .depth = 1, .compression = 3}, compressed},
                 {"OS/2's RLE24", {.infoSize = 64, .depth = 24, .compression = 4}, compressed},
                 {"masks of 10 bits",
                  {.depth = 32, .compression = 3, .masks = {0x3FF00000, 0xFFC00, 0x3FF, 0}},
                  "it is a BMP of more than 8 bits a channel, a kind that is not read"}};
    for (const auto& [kind, layout, said] : cases)
        EXPECT_EQ(refusal(layout.file(pixels)), "cannot read '" + (folder / "picture").string() + "': " + said) << kind;
}

// ---- JPEG: inks, the standard's tables, libjpeg's warnings

/// libjpeg's own reading of a JPEG to its end, going on past every warning as the library does by itself: the codes
/// of the warnings that it gave, in order, and the samples of each pixel in the colours asked for.
struct LibjpegReading {
    int width = 0, height = 0, components = 0;
    std::vector<std::uint8_t> samples;
    std::vector<int> warnings;
    bool failed = false;
};

struct LibjpegErrors {
    jpeg_error_mgr errors;  // first, so that the library's pointer to it is one to the whole
    std::jmp_buf jump;
    LibjpegReading* reading;
};

/// Holds nothing with a destructor, since an error ends it in a long jump.
bool decodeWithLibjpeg(jpeg_decompress_struct& jpeg, LibjpegErrors& errors, const std::string& file,
                       J_COLOR_SPACE colours) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&jpeg, TRUE);
    jpeg.out_color_space = colours;
    jpeg_start_decompress(&jpeg);
    LibjpegReading& reading = *errors.reading;
    reading.width = int(jpeg.output_width);
    reading.height = int(jpeg.output_height);
    reading.components = jpeg.output_components;
    reading.samples.resize(std::size_t(reading.width) * reading.height * reading.components);
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = &reading.samples[std::size_t(jpeg.output_scanline) * reading.width * reading.components];
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_decompress(&jpeg);
    return true;
}

LibjpegReading readWithLibjpeg(const std::string& file, J_COLOR_SPACE colours = JCS_RGB) {
    LibjpegReading reading;
    LibjpegErrors errors{};
    errors.reading = &reading;
    jpeg_decompress_struct jpeg{};
    jpeg.err = jpeg_std_error(&errors.errors);
    errors.errors.error_exit = [](j_common_ptr j) { std::longjmp(reinterpret_cast<LibjpegErrors*>(j->err)->jump, 1); };
    errors.errors.emit_message = [](j_common_ptr j, int level) {
        if (level < 0) reinterpret_cast<LibjpegErrors*>(j->err)->reading->warnings.push_back(j->err->msg_code);
    };
    reading.failed = !decodeWithLibjpeg(jpeg, errors, file, colours);
    jpeg_destroy_decompress(&jpeg);
    return reading;
}

// Adobe keeps each ink inverted, as the light that it leaves, so the light of a colour is its sample times black's.
TEST_F(PictureFiles, InkJpegsShowTheLightThatTheirInksLeave) {
    using Colours = JpegCoding::Colours;
    // The samples C, M, Y and K are a picture's red, green, blue and alpha: magenta ink alone, at half black.
    const Picture magenta({16, 16}, argb(128, 255, 0, 255));
    EXPECT_TRUE(samePicture(loadPicture(write(libjpegEncoded(magenta, {.colours = Colours::Cmyk}))),
                            Picture({16, 16}, argb(255, 128, 0, 128)), {.levels = 2}));

    const Picture inks =
        pictureOf({40, 24}, [](int x, int y) { return argb(255 - 3 * x - 4 * y, 6 * x, 10 * y, (x * y) % 256); });
    for (const Colours colours : {Colours::Cmyk, Colours::Ycck}) {
        const std::string file = libjpegEncoded(inks, {.colours = colours});
        const LibjpegReading ink = readWithLibjpeg(file, JCS_CMYK);
        ASSERT_TRUE(!ink.failed && ink.warnings.empty() && ink.components == 4);
        const auto light = [](int level, int black) { return int(std::lround(level * black / 255.0)); };
        const Picture expected = pictureOf({ink.width, ink.height}, [&](int x, int y) {
            const std::uint8_t* s = &ink.samples[std::size_t(y * ink.width + x) * 4];
            return argb(255, light(s[0], s[3]), light(s[1], s[3]), light(s[2], s[3]));
        });
        EXPECT_TRUE(samePicture(loadPicture(write(file)), expected)) << (colours == Colours::Cmyk ? "CMYK" : "YCCK");
    }
}

// libjpeg-turbo fills the tables that a file leaves out with the standard's, as motion JPEG frames expect, and the
// writer of the test support codes with those very tables; a table in a place that the standard does not fill stays
// damage (the damaged-file table has it).
TEST_F(PictureFiles, AJpegThatLeavesOutTheStandardsHuffmanTablesReadsAsWithThem) {
    const Picture picture = pictureOf({40, 24}, [](int x, int y) { return argb(255, 6 * x, 10 * y, 255 - 5 * x); });
    const std::string jpeg = encoded(picture, Format::Jpeg);
    EXPECT_TRUE(samePicture(loadPicture(write(jpegWithout(jpeg, '\xC4'))), loadPicture(write(jpeg))));
}

/// Where the coded data of the first scan ends: at the first marker that is neither a stuffed 0xFF nor a restart.
std::size_t endOfFirstScan(const std::string& jpeg) {
    std::size_t at = jpegSegmentEnd(jpeg, jpegSegment(jpeg, '\xDA'));
    const auto isMarker = [&](std::size_t i) {
        const auto next = std::uint8_t(jpeg[i + 1]);
        return jpeg[i] == '\xFF' && next != 0 && (next < 0xD0 || next > 0xD7);
    };
    while (!isMarker(at)) ++at;
    return at;
}

// Each kind of warning of the JPEG reader's table of libjpeg's warnings: what it says of the pixels decides. One of a
// header alone leaves the pixels of the same file without it; one of pixels missing or made up is damage. Each file
// is first shown to raise its warning, before any other, in libjpeg's own reading.
TEST_F(PictureFiles, EachWarningOfLibjpegIsDecidedByWhatItSaysOfThePixels) {
    const Picture large = pictureOf({300, 200}, [](int x, int y) { return argb(255, x, y, x ^ y); });
    const std::string jpeg = encoded(large, Format::Jpeg);
    const std::size_t scanHeader = jpegSegment(jpeg, '\xDA');

    std::string jfif3 = jpeg;
    jfif3.replace(jpegSegment(jpeg, '\xE0') + 9, 2, "\x03\x01");
    // In place of the JFIF marker, which would decide the colours before the Adobe one is asked.
    const auto adobe = [&](char transform) {
        // Its marker and length, its name, a version, two words of flags and the transform.
        const std::string marker = std::string("\xFF\xEE\0\x0E", 4) + std::string("Adobe\0\x64\0\0\0\0", 11);
        return jpegWithout(jpeg, '\xE0').insert(2, marker + transform);
    };
    // Ones for longer than any code and the bits that follow it, which no table of codes holds, near the end of the
    // scan: libjpeg-turbo's fast path, taken while more than a few KB of coded data are at hand, decodes such a code
    // as 0 without a word.
    std::string badCode = jpeg;
    std::size_t bad = badCode.size() - 64;
    while (badCode[bad - 1] == '\xFF') --bad;
    for (int i = 0; i < 6; ++i) badCode.replace(bad + 2 * i, 2, std::string("\xFF\0", 2));
    std::string extraneous = jpeg;
    extraneous.insert(extraneous.size() - 2, std::string(32, '\x01'));
    std::string resync = libjpegEncoded(large, {.restartRows = 1});
    resync[resync.find("\xFF\xD0", jpegSegment(resync, '\xDA')) + 1] = '\xD3';
    std::string repeated = libjpegEncoded(large, {.progressive = true});
    const std::size_t firstScan = jpegSegment(repeated, '\xDA');
    repeated.insert(endOfFirstScan(repeated), repeated.substr(firstScan, endOfFirstScan(repeated) - firstScan));
    // A sequential scan's first and last coefficient and its bits, after its components' tables, which a writer
    // leaves 0 at times: a sequential decoder decodes every coefficient whatever they say.
    std::string notSequential = jpeg;
    notSequential.replace(scanHeader + 5 + 2 * std::uint8_t(jpeg[scanHeader + 4]), 3, std::string(3, '\0'));

    const struct {
        J_MESSAGE_CODE warning;
        const char* kind;
        std::string file;
        std::string sameAs;  ///< for a warning of a header alone
        std::string cause;   ///< for one of damage
    } cases[] = {{JWRN_JFIF_MAJOR, "a JFIF revision of 3.01", jfif3, jpeg, ""},
                 {JWRN_ADOBE_XFORM, "an unknown Adobe transform", adobe(7), adobe(1), ""},
                 {JWRN_NOT_SEQUENTIAL, "a sequential scan's parameters at 0", notSequential, jpeg, ""},
                 {JWRN_JPEG_EOF, "the file cut in half", jpeg.substr(0, jpeg.size() / 2), "", ": it is cut short"},
                 {JWRN_HIT_MARKER, "the scan 60 % short", jpegOfPartOfItsScan(jpeg, 0.4), "", ": it is cut short"},
                 {JWRN_HUFF_BAD_CODE, "a code that no table holds", badCode, "", ": its coded data is corrupt"},
                 {JWRN_EXTRANEOUS_DATA, "bytes before the end marker", extraneous, "", ": its coded data is corrupt"},
                 {JWRN_MUST_RESYNC, "a restart marker out of turn", resync, "", ": its coded data is corrupt"},
                 {JWRN_BOGUS_PROGRESSION, "a progressive scan twice", repeated, "", ": its coded data is corrupt"}};
    for (const auto& [warning, kind, file, sameAs, cause] : cases) {
        const LibjpegReading byLibjpeg = readWithLibjpeg(file);
        ASSERT_TRUE(!byLibjpeg.failed && !byLibjpeg.warnings.empty()) << kind;
        EXPECT_EQ(byLibjpeg.warnings.front(), warning) << kind;
        const std::string said = refusal(file);
        if (cause.empty()) {
            EXPECT_TRUE(readWithLibjpeg(sameAs).warnings.empty()) << kind;
            EXPECT_EQ(said, "") << kind;
            if (said.empty()) {
                EXPECT_TRUE(samePicture(loadPicture(write(file)), loadPicture(write(sameAs)))) << kind;
            }
        } else {
            EXPECT_TRUE(said.starts_with("cannot read '" + (folder / "picture").string() + "': it is damaged" + cause))
                << kind << ": " << said;
        }
    }
}

TEST_F(PictureFiles, APictureOfMoreThanTheReaderTakesIsSaidToBeSo) {
    // Long enough to hold 30000 x 9000, in a chunk that the reader passes over.
    const std::string wide = pngSignature + pngChunk("IHDR", std::string("\0\0\x75\x30\0\0\x23\x28\x01\0\0\0\0", 13)) +
                             pngChunk("prIv", std::string(40000, 'x')) + pngChunk("IDAT", imageData) +
                             pngChunk("IEND", "");
    EXPECT_TRUE(refusal(wide).ends_with(
        "at 30000 x 9000 it is larger than the reader takes; give at most 1 GB of pixels, as 16384 x 16384 in RGBA"))
        << refusal(wide);
    const std::string wider = pngSignature + pngChunk("IHDR", std::string("\0\0\x75\x31\0\0\0\x01\x08\0\0\0\0", 13)) +
                              pngChunk("IDAT", imageData) + pngChunk("IEND", "");
    EXPECT_TRUE(refusal(wider).ends_with("' must be 1 to 30000 pixels a side")) << refusal(wider);
}

// ---- Writing

/// The bytes of the PNG file that `picture` is written to.
std::string pngOf(const Picture& picture, const fs::path& file) {
    EXPECT_EQ(savePicture(picture, file, PictureFormat::Png), std::error_code());
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// The pixels of a PNG file by the reader hidden in this file, in host order.
std::optional<Picture> referenceRead(const std::string& png) {
    int width = 0, height = 0, channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &width, &height, &channels,
                              4),
        stbi_image_free);
    if (!rgba) return std::nullopt;
    return pictureOf({width, height}, [&](int x, int y) {
        const stbi_uc* p = rgba.get() + (std::size_t(y) * width + x) * 4;
        return argb(p[3], p[0], p[1], p[2]);
    });
}

// Every channel, alpha too, at sizes about the writer's bands, which it cuts by the bytes of a row: noise, which the
// writer codes as runs and literals, shapes, which it codes by matches, and a picture with both. Bands are compressed
// on every processor at once, or on one, and the file is the same.
TEST_F(PictureFiles, WrittenPngsReadBackPixelForPixelAndTheSameOnAnyNumberOfProcessors) {
    const auto shapes = [](Size size) {
        return pictureOf(size, [](int x, int y) { return argb(x * y / 7, (x / 9) * 40, (y / 5) * 30, x ^ y); });
    };
    const Picture noiseAbove = pictureOf({300, 437}, [noise = noisePicture({300, 437})](int x, int y) {
        return y < 200 ? noise.at(x, y) : argb(255, x, y / 2, 90);
    });
    const Picture pictures[] = {noisePicture({1, 1}), noisePicture({5, 3}),
                                // Taller than a band, ending in a band of one row.
                                noisePicture({300, 437}), shapes({300, 437}), noiseAbove,
                                // The widest, whose bands are of two rows.
                                noisePicture({Picture::largestSide, 5}), shapes({Picture::largestSide, 5})};
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    for (const Picture& picture : pictures) {
        const std::string written = pngOf(picture, folder / "written.png");
        EXPECT_TRUE(samePicture(loadPicture(folder / "written.png"), picture)) << picture.width();
        const std::optional<Picture> reference = referenceRead(written);
        ASSERT_TRUE(reference) << picture.width();
        EXPECT_TRUE(samePicture(*reference, picture)) << picture.width();
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        const std::string onOne = pngOf(picture, folder / "written.png");
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        EXPECT_TRUE(onOne == written) << picture.width();
    }
}

TEST_F(PictureFiles, APictureWithNoPixelsIsNoPngAndLeavesNoFile) {
    for (const Size size : {Size{0, 5}, Size{5, 0}}) {
        EXPECT_NE(savePicture(Picture(size), folder / "empty.png", PictureFormat::Png), std::error_code());
        EXPECT_FALSE(fs::exists(folder / "empty.png")) << size.width;
    }
}

// A sanitizer reserves more address space than any cap would leave.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
/// The address space that this process has mapped, from the system's account of it.
std::size_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) return std::stoul(line.substr(7)) << 10;
    }
    return 0;
}

/// The size of the picture read from `file` under a cap on the address space of what is mapped, the picture of
/// `side` x `side` as the host keeps it, its rows padded, and a few MB for the reading; nothing when memory ran short.
std::optional<Size> sizeReadUnderCap(const fs::path& file, int side) {
    const std::size_t pictureBytes = std::size_t(side / 16 + 1) * 16 * std::size_t(side) * sizeof(HostColour);
    rlimit before{};
    getrlimit(RLIMIT_AS, &before);
    const rlimit capped{mappedBytes() + pictureBytes + (16 << 20), before.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    std::optional<Size> read;
    try {
        read = loadPicture(file).size();
    } catch (const OutOfMemory&) {
    }
    setrlimit(RLIMIT_AS, &before);
    return read;
}

TEST_F(PictureFiles, ReadingTakesLittleMoreMemoryThanThePicture) {
    // Black grey of 8192 x 8192, a quarter of a GB in RGBA, from a file of some 65 KB.
    constexpr int side = 8192;
    const std::string row(side + 1, '\0');
    std::string compressed(std::size_t(side) * row.size() / 1000 + 4096, '\0');
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 9), Z_OK);
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = uInt(compressed.size());
    for (int y = 0; y < side; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        stream.avail_in = uInt(row.size());
        ASSERT_EQ(deflate(&stream, y + 1 < side ? Z_NO_FLUSH : Z_FINISH), y + 1 < side ? Z_OK : Z_STREAM_END);
    }
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    const fs::path grey = write(pngSignature + pngChunk("IHDR", std::string("\0\0\x20\0\0\0\x20\0\x08\0\0\0\0", 13)) +
                                pngChunk("IDAT", compressed) + pngChunk("IEND", ""));
    EXPECT_EQ(sizeReadUnderCap(grey, side), (Size{side, side}));

    // Of 1 bit, 8 MB: the reader reads it a row at a time.
    const BmpLayout bits{.depth = 1, .width = side, .height = side};
    EXPECT_EQ(sizeReadUnderCap(write(bits.file(std::string(std::size_t(side) * side / 8, '\x5A'))), side),
              (Size{side, side}));
}

// The frame is neither copied nor its file held whole: written band by band, the writing takes a few MB, where a copy
// of the frame would not fit.
TEST_F(PictureFiles, WritingTakesLittleMoreMemoryThanThePicture) {
    // 64 MB in RGBA.
    constexpr int side = 4096;
    const Picture picture = pictureOf({side, side}, [](int x, int y) { return argb(x >> 4, y >> 4, x ^ y, 40); });
    rlimit before{};
    getrlimit(RLIMIT_AS, &before);
    const rlimit capped{mappedBytes() + (48 << 20), before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    std::optional<std::error_code> written;
    try {
        written = savePicture(picture, folder / "written.png", PictureFormat::Png);
    } catch (const std::bad_alloc&) {
    }
    setrlimit(RLIMIT_AS, &before);
    ASSERT_EQ(written, std::error_code());
    EXPECT_TRUE(samePicture(loadPicture(folder / "written.png"), picture));
}

TEST_F(PictureFiles, AFileThatClaimsMorePixelsThanItCouldHoldCostsNoMemoryToRefuse) {
    // A row as wide as a PNG can say, for which libpng's buffers of a row would take 8.6 GB, or twice that at 16 bits.
    const std::string files[] = {widestRowPng(8, false, zlibStored(std::string(1, '\0'))),
                                 widestRowPng(16, true, zlibStored(std::string(21000, '\0')))};
    EXPECT_EQ(files[0].size(), 69u);
    for (const std::string& bytes : files) {
        const fs::path file = write(bytes);
        rlimit before{};
        getrlimit(RLIMIT_AS, &before);
        const rlimit capped{mappedBytes() + (16 << 20), before.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
        std::string said;
        try {
            loadPicture(file);
        } catch (const BadInput& error) {
            said = error.what();
        } catch (const OutOfMemory&) {
            said = "out of memory";
        }
        setrlimit(RLIMIT_AS, &before);
        EXPECT_TRUE(said.ends_with("it is damaged: it claims more pixels than its bytes could hold")) << said;
    }
}
#endif

}  // namespace
}  // namespace qv::test
