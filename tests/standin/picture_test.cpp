#include "standin/picture.h"

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

// A reader of PNG of its own, hidden in this file, to hold the host's reader to.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <span>

#include "standin/errors.h"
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

std::string jpegWithoutQuantisationTables(std::string jpeg) {
    for (std::size_t at; (at = jpegSegment(jpeg, '\xDB')) != std::string::npos;)
        jpeg.erase(at, 2 + (std::uint8_t(jpeg[at + 2]) << 8 | std::uint8_t(jpeg[at + 3])));
    return jpeg;
}

/// Only the first `kept` of its coded data, then its end.
std::string jpegOfPartOfItsScan(const std::string& jpeg, double kept) {
    const std::size_t scan =
        jpegSegment(jpeg, '\xDA') + 2 +
        (std::uint8_t(jpeg[jpegSegment(jpeg, '\xDA') + 2]) << 8 | std::uint8_t(jpeg[jpegSegment(jpeg, '\xDA') + 3]));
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
        {"the quantisation tables", jpegWithoutQuantisationTables(jpeg), ": it uses a table that it never defines"},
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
    const fs::path file = write(pngSignature + pngChunk("IHDR", std::string("\0\0\x20\0\0\0\x20\0\x08\0\0\0\0", 13)) +
                                pngChunk("IDAT", compressed) + pngChunk("IEND", ""));

    // The picture as the host keeps it, its rows padded, and a few MB for the reading.
    const std::size_t pictureBytes = std::size_t(side / 16 + 1) * 16 * side * sizeof(HostColour);
    rlimit before{};
    getrlimit(RLIMIT_AS, &before);
    const rlimit capped{mappedBytes() + pictureBytes + (16 << 20), before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    std::optional<Size> read;
    try {
        read = loadPicture(file).size();
    } catch (const OutOfMemory&) {
    }
    setrlimit(RLIMIT_AS, &before);
    EXPECT_EQ(read, (Size{side, side}));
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
