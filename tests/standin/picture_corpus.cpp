// Damaged pictures for a memory checker. `make FOLDER` writes sound PNG, BMP and JPEG files and files made from them
// with bits flipped, bytes changed or the end cut, the same on every run; `read FOLDER` reads every file there in one
// process and tells how each ended. Run under valgrind, a read of memory that nothing wrote fails it.
#include <stb/stb_image_write.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "standin/errors.h"
#include "standin/picture.h"
#include "tests/support/bmp_files.h"
#include "tests/support/pictures.h"

namespace {

using namespace qv;
namespace fs = std::filesystem;

constexpr int mutantsOfEach = 50;

/// A BMP of every depth and header size, with its pixels right after its palette or further on, bottom-up and top-down,
/// in RLE, and one whose pixels start inside its palette.
std::vector<std::string> bmpFiles() {
    using test::BmpLayout;
    using Masks = std::array<std::uint32_t, 4>;
    const BmpLayout layouts[] = {
        {.infoSize = 12, .depth = 1},
        {.infoSize = 40, .depth = 4, .colours = 5, .gap = 6},
        {.infoSize = 56, .depth = 4},
        {.infoSize = 64, .depth = 8, .topDown = true},
        {.infoSize = 52, .depth = 16},
        {.infoSize = 40, .depth = 16, .compression = 3, .masks = Masks{0xF800, 0x7E0, 0x1F, 0}},
        {.infoSize = 108, .depth = 24, .gap = 2, .topDown = true},
        {.infoSize = 40, .depth = 32},
        {.infoSize = 124, .depth = 32, .compression = 3, .masks = Masks{0xFF0000, 0xFF00, 0xFF, 0xFF000000}}};
    std::vector<std::string> files;
    for (const BmpLayout& layout : layouts) {
        std::vector<std::uint32_t> samples;
        for (int y = 0; y < layout.height; ++y) {
            for (int x = 0; x < layout.width; ++x) {
                const auto value = std::uint32_t(x * 0x1F3D5B79u + y * 0x9E3779B9u);
                samples.push_back(layout.depth <= 8 ? value % std::uint32_t(layout.paletteSize())
                                                    : value >> (32 - layout.depth));
            }
        }
        files.push_back(layout.file(samples));
    }
    // Runs, pixels as they are, a move, the ends of a line and of the bitmap.
    using namespace std::string_literals;
    files.push_back(BmpLayout{.depth = 8, .compression = 1}.file(
        "\x05\x03\0\x04\x01\x02\x03\x04\x08\xF0\0\0\0\x02\x03\x02\x04\x07\0\0\x0D\x09\0\x01"s));
    files.push_back(BmpLayout{.infoSize = 108, .depth = 4, .compression = 2}.file(
        "\x05\x3C\0\x05\x12\x34\x50\0\x03\x77\0\0\0\x02\x01\x03\x09\xAB\0\x01"s));
    std::string inside = BmpLayout{.depth = 4}.file(std::vector<std::uint32_t>(13 * 7, 9));
    inside[10] = char(14 + 40 + 20);
    files.push_back(inside);
    return files;
}

std::vector<std::string> soundFiles() {
    const standin::Picture picture = test::pictureOf(
        {23, 17}, [](int x, int y) { return test::argb(255 - 3 * x * y, 11 * x, 15 * y, 7 * (x ^ y)); });
    // Grey in one channel, which the shared encoder does not make.
    std::string grey;
    const auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), std::size_t(size));
    };
    std::vector<unsigned char> levels;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) levels.push_back(picture.at(x, y).green);
    }
    stbi_write_jpg_to_func(append, &grey, picture.width(), picture.height(), 1, levels.data(), 80);
    // Grey of 8 bits with one level seen through, by hand.
    std::string rows;
    for (int y = 0; y < 9; ++y) {
        rows += '\0';
        for (int x = 0; x < 9; ++x) rows += char(x * y * 3);
    }
    const std::string handMade = test::pngSignature +
                                 test::pngChunk("IHDR", std::string("\0\0\0\x09\0\0\0\x09\x08\0\0\0\0", 13)) +
                                 test::pngChunk("tRNS", std::string("\0\x0c", 2)) +
                                 test::pngChunk("IDAT", test::zlibStored(rows)) + test::pngChunk("IEND", "");
    const std::string jpeg = test::encoded(picture, test::Format::Jpeg);
    using Colours = test::JpegCoding::Colours;
    std::vector<std::string> files{
        test::encoded(picture, test::Format::Png), handMade, test::palettePng(3, 0b00'01'10'11, 3, "\x80"),
        test::encoded(picture, test::Format::Bmp), jpeg, grey, test::jpegOfUndefinedHuffmanTables(jpeg),
        // Coded with the standard's Huffman tables, which it leaves out.
        test::jpegWithout(jpeg, '\xC4'), test::libjpegEncoded(picture, {.progressive = true}),
        test::libjpegEncoded(picture, {.restartRows = 1}), test::libjpegEncoded(picture, {.colours = Colours::Cmyk}),
        test::libjpegEncoded(picture, {.colours = Colours::Ycck})};
    for (std::string& bmp : bmpFiles()) files.push_back(std::move(bmp));
    return files;
}

/// The raw output of the generator, which the standard fixes, unlike its distributions.
std::string mutant(const std::string& sound, std::mt19937& random) {
    std::string file = sound;
    switch (random() % 3) {
        case 0:
            for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                file[random() % file.size()] ^= char(1 << random() % 8);
            break;
        case 1: file[random() % file.size()] = char(random()); break;
        default: file.resize(random() % file.size()); break;
    }
    return file;
}

int make(const fs::path& folder) {
    fs::create_directories(folder);
    std::mt19937 random(23);
    int written = 0;
    const auto write = [&](const std::string& bytes) {
        std::ofstream(folder / ("picture_" + std::to_string(written++)), std::ios::binary) << bytes;
    };
    for (const std::string& sound : soundFiles()) {
        write(sound);
        for (int i = 0; i < mutantsOfEach; ++i) write(mutant(sound, random));
    }
    std::printf("%d files in %s\n", written, folder.string().c_str());
    return 0;
}

/// The pixels of every picture read go into one sum, which is printed, so that a pixel made of memory that nothing
/// wrote fails the checker too.
int read(const fs::path& folder) {
    int taken = 0, refused = 0, outOfMemory = 0;
    std::uint32_t sum = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        try {
            const standin::Picture picture = standin::loadPicture(entry.path());
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const HostColour c = picture.at(x, y);
                    sum = sum * 31 + (std::uint32_t(c.alpha) << 24 | c.red << 16 | c.green << 8 | c.blue);
                }
            }
            ++taken;
        } catch (const standin::BadInput&) {
            ++refused;
        } catch (const standin::OutOfMemory&) {
            ++outOfMemory;
        }
    }
    std::printf("%d files read, %d refused, %d out of memory; their pixels sum to %08X\n", taken, refused, outOfMemory,
                sum);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc == 3 ? argv[1] : "";
    if (command == "make") return make(argv[2]);
    if (command == "read") return read(argv[2]);
    std::fprintf(stderr, "usage: picture_corpus make|read FOLDER\n");
    return 2;
}
