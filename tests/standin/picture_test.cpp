#include "standin/picture.h"

#include <stb/stb_image_write.h>
#include <unistd.h>

#include <fstream>

#include "standin/errors.h"
#include "tests/support/pictures.h"

namespace qv::test {
namespace {

using namespace standin;
namespace fs = std::filesystem;

enum class Format { Png, Bmp, Jpeg };

/// `picture` as the codecs' writer makes it: a PNG in RGBA with one chunk of image data, a BMP or JPEG in 24 bits, so
/// that the rows of a BMP 6 pixels wide are padded.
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
    const auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), std::size_t(size));
    };
    if (format == Format::Png) stbi_write_png_to_func(append, &file, width, height, channels, pixels.data(), 0);
    if (format == Format::Bmp) stbi_write_bmp_to_func(append, &file, width, height, channels, pixels.data());
    if (format == Format::Jpeg) stbi_write_jpg_to_func(append, &file, width, height, channels, pixels.data(), 90);
    return file;
}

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

TEST_F(PictureFiles, WholeFilesReadAsTheyWereWritten) {
    ASSERT_EQ(png.substr(37, 4), "IDAT");
    const std::string bmp = encoded(opaque, Format::Bmp);
    // Image data in two chunks, with another between them, as many writers split it.
    const std::string split = png.substr(0, 33) + pngChunk("IDAT", imageData.substr(0, 9)) +
                              pngChunk("tEXt", std::string("Title\0six by four", 17)) +
                              pngChunk("IDAT", imageData.substr(9)) + pngChunk("IEND", "");
    // Its last row's padding holds no pixel.
    const std::string bmpWithoutTheLastPadding = bmp.substr(0, bmp.size() - 2);
    for (const std::string& file : {png, split, bmp, bmpWithoutTheLastPadding})
        EXPECT_TRUE(samePicture(loadPicture(write(file)), opaque));
    EXPECT_EQ(loadPicture(write(encoded(opaque, Format::Jpeg))).size(), opaque.size());
}

/// A JPEG whose frame is 2000 pixels a side, though its data covers only the writer's.
std::string jpegOfALargerFrame(const Picture& picture) {
    std::string jpeg = encoded(picture, Format::Jpeg);
    jpeg.replace(jpeg.find("\xFF\xC0") + 5, 4, "\x07\xD0\x07\xD0");
    return jpeg;
}

std::string withBitFlipped(std::string bytes, std::size_t at) {
    bytes[at] ^= 0x10;
    return bytes;
}

/// Apple's variant of PNG, whose image data is bare deflate and has no checksum, in a block of a kind that deflate does
/// not have. The reader refuses it and gives no reason.
std::string applePngOfNoKnownBlock() {
    return pngSignature + pngChunk("CgBI", std::string("\x50\0\x20\x02", 4)) +
           pngChunk("IHDR", std::string("\0\0\0\x04\0\0\0\x04\x08\x06\0\0\0", 13)) +
           pngChunk("IDAT", std::string("\x07\0\0\0\0", 5)) + pngChunk("IEND", "");
}

TEST_F(PictureFiles, DamagedFilesAreRefusedAsDamaged) {
    const std::string header = png.substr(0, 33);
    const std::string bmp = encoded(opaque, Format::Bmp), jpeg = encoded(opaque, Format::Jpeg);
    std::string badAdler = imageData;
    badAdler.back() ^= 1;
    const std::pair<std::string, std::string> cases[] = {
        {header + pngChunk("IDAT", std::string("\x78\x9c\x07\0\0\0\0", 7)) + pngChunk("IEND", ""),
         ": its image data cannot be unpacked"},
        {applePngOfNoKnownBlock(), ", or not a PNG, BMP or JPEG picture"},
        // Lengths that do not fit 32 bits with a sign.
        {header + std::string("\x80\0\0\0IDAT", 8) + imageData, ": a chunk is longer than a PNG allows"},
        {header + "\xFF\xFF\xFF\xF0IDAT" + imageData, ": a chunk is longer than a PNG allows"},
        {withBitFlipped(png, 41 + imageData.size() / 2), ": the checksum of a chunk fails"},
        {withBitFlipped(png, 20), ": the checksum of a chunk fails"},
        {header + pngChunk("IDAT", badAdler) + pngChunk("IEND", ""), ": the checksum of its image data fails"},
        {png.substr(0, png.size() - 12), ": it is cut short"},
        {png.substr(0, png.size() - 1), ": it is cut short"},
        {bmp.substr(0, 54), ": it is cut short"},
        {bmp.substr(0, 54 + (bmp.size() - 54) / 2), ": it is cut short"},
        {bmp.substr(0, bmp.size() - 3), ": it is cut short"},
        {jpeg.substr(0, jpeg.size() / 2), ": it is cut short"},
        {jpeg.substr(0, jpeg.size() - 2), ": it is cut short"},
        {jpegOfALargerFrame(opaque), ": it is cut short"}};
    for (const auto& [file, cause] : cases) {
        const std::string said = refusal(file);
        EXPECT_TRUE(said.starts_with("cannot read '" + (folder / "picture").string() + "': it is damaged" + cause) &&
                    said.find('\n') == std::string::npos)
            << said;
    }
}

// The reader's guess at the size of its unpacked image data overflows 32 bits, and it asks for a block of that size.
TEST_F(PictureFiles, APngOfMoreThanTheReaderTakesIsSaidToBeSo) {
    const std::string deep = pngSignature + pngChunk("IHDR", std::string("\0\0\x40\0\0\0\x40\0\x10\x06\0\0\0", 13)) +
                             pngChunk("IDAT", imageData) + pngChunk("IEND", "");
    EXPECT_TRUE(
        refusal(deep).ends_with("at 16384 x 16384 it is larger than the reader takes; give at most 1 GB of "
                                "pixels, as 16384 x 16384 in RGBA"));
}

}  // namespace
}  // namespace qv::test
