// Damaged pictures for a memory checker. `make FOLDER` writes sound PNG, BMP and JPEG files and files made from them
// with bits flipped, bytes changed or the end cut, the same on every run; `read FOLDER` reads every file there in one
// process and tells how each ended. Run under valgrind, a read of memory that nothing wrote fails it.
#include <stb/stb_image_write.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "standin/errors.h"
#include "standin/picture.h"
#include "tests/support/pictures.h"

namespace {

using namespace qv;
namespace fs = std::filesystem;

constexpr int mutantsOfEach = 50;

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
    return {test::encoded(picture, test::Format::Png), handMade, test::palettePng(3, 0b00'01'10'11, 3, "\x80"),
            test::encoded(picture, test::Format::Bmp), jpeg,     grey,
            test::jpegOfUndefinedHuffmanTables(jpeg)};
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

int read(const fs::path& folder) {
    int taken = 0, refused = 0, outOfMemory = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        try {
            (void)standin::loadPicture(entry.path());
            ++taken;
        } catch (const standin::BadInput&) {
            ++refused;
        } catch (const standin::OutOfMemory&) {
            ++outOfMemory;
        }
    }
    std::printf("%d files read, %d refused, %d out of memory\n", taken, refused, outOfMemory);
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
