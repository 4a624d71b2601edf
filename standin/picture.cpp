#include "standin/picture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "standin/codec_memory.h"
#include "standin/errors.h"
#include "standin/png_integrity.h"

namespace qv::standin {
namespace {

constexpr HostColour padding{0xCA, 0xFE, 0xD0, 0x0D};
constexpr int rgbaBytes = 4;
/// The reader takes a PNG of at most 2^30 bytes of pixels as the file keeps them, and other files of at most 2^31 - 1
/// in RGBA. Whatever the file, RGBA of this size a side is taken.
constexpr int largestReadSide = 16384;

/// Its width and height, from the file's header, when it is a PNG; the reader tells none of a PNG that it refuses.
std::optional<Size> sizeOfPng(std::FILE* stream) {
    std::array<unsigned char, 24> header{};
    std::rewind(stream);
    if (std::fread(header.data(), 1, header.size(), stream) != header.size() ||
        std::memcmp(header.data(), "\x89PNG\r\n\x1a\n\0\0\0\x0DIHDR", 16) != 0)
        return std::nullopt;
    const auto word = [&](int at) {
        return int(std::uint32_t(header[at]) << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]);
    };
    return Size{word(16), word(20)};
}

}  // namespace

Picture::Picture(Size size, HostColour colour) : size_(size), pixels_(pitch() * size.height, padding) {
    for (int y = 0; y < height(); ++y) std::fill_n(&at(0, y), width(), colour);
}

Frame Picture::frame() const {
    return {.pixels = const_cast<HostColour*>(pixels_.data()),
            .rowBytes = std::int32_t(pitch() * sizeof(HostColour)),
            .width = width(),
            .height = height(),
            .extentHint = {0, 0, std::int16_t(width()), std::int16_t(height())}};
}

bool Picture::paddingIntact() const {
    for (int y = 0; y < height(); ++y) {
        if (!std::all_of(&at(width(), y), &at(0, y) + pitch(), [](HostColour c) { return c == padding; })) return false;
    }
    return true;
}

namespace {

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

BadInput cannotRead(const std::filesystem::path& file, const std::string& why) {
    return BadInput("cannot read '" + file.string() + "': " + why);
}

/// Throws what is wrong with a file that the reader cannot be given.
File openPicture(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error == std::errc::permission_denied) throw cannotRead(file, "this user may not open a folder on its path");
    if (!std::filesystem::exists(status)) throw cannotRead(file, "give a PNG, BMP or JPEG picture that exists");
    if (std::filesystem::is_directory(status))
        throw cannotRead(file, "it is a folder; give a PNG, BMP or JPEG picture");

    errno = 0;
    File stream(std::fopen(file.string().c_str(), "rb"), std::fclose);
    if (!stream) {
        if (errno == ENOMEM) throw OutOfMemory("reading '" + file.string() + "'");
        throw cannotRead(file, errno == EACCES ? "this user may not read it" : std::strerror(errno));
    }
    if (std::filesystem::file_size(file, error) == 0 && !error)
        throw cannotRead(file, "it is empty; give a PNG, BMP or JPEG picture");
    return stream;
}

/// Hands a file to the reader, and stops the reader where the file ends. It would take the bytes that are missing as
/// zeros, and give the rows that a cut file lacks black. An exception leaves the reader's blocks to `CodecMemory`.
struct Reading {
    std::FILE* stream;
    const std::filesystem::path& file;

    static const stbi_io_callbacks callbacks;
};

const stbi_io_callbacks Reading::callbacks{
    .read =
        [](void* user, char* data, int size) {
            const Reading& reading = *static_cast<const Reading*>(user);
            const std::size_t got = std::fread(data, 1, std::size_t(size), reading.stream);
            if (got == 0) throw cannotRead(reading.file, "it is damaged: it is cut short");
            return int(got);
        },
    // A skip past the end is caught by the read after it. Only the skip over a BMP's last padding has none, and that
    // holds no pixel.
    .skip = [](void* user, int bytes) { std::fseek(static_cast<const Reading*>(user)->stream, bytes, SEEK_CUR); },
    .eof = [](void* user) { return std::feof(static_cast<const Reading*>(user)->stream); }};

/// True when a JPEG is too short for its frame. The reader decodes the blocks that its data does not reach from zeros,
/// but each block of 8 x 8 pixels takes at least a bit: a code for its DC term, which starts every sequence of scans.
bool jpegIsCutShort(const std::filesystem::path& file, std::FILE* stream) {
    std::array<unsigned char, 3> start{};
    std::rewind(stream);
    if (std::fread(start.data(), 1, start.size(), stream) != start.size() ||
        std::memcmp(start.data(), "\xFF\xD8\xFF", start.size()) != 0)
        return false;
    Size size{};
    std::rewind(stream);
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(file, error);
    if (error || !stbi_info_from_file(stream, &size.width, &size.height, nullptr)) return false;
    const std::uintmax_t blocks = (std::uintmax_t(size.width) + 7) / 8 * ((std::uintmax_t(size.height) + 7) / 8);
    return bytes < blocks / 8;
}

/// Why the reader refused a file that could be opened.
[[noreturn]] void explainRefusal(const std::filesystem::path& file, std::FILE* stream, const CodecMemory& memory) {
    if (memory.refusedAny()) throw OutOfMemory("reading '" + file.string() + "'");
    // The reader keeps its sizes in 32 bits, and says so in either of two ways, or by asking for a block that no
    // system has. Some of its refusals give no reason.
    const char* const given = stbi_failure_reason();
    const std::string_view reason = given ? given : "";
    if (reason != "too large" && reason != "outofmem" && !memory.overflowed())
        throw cannotRead(file, "it is damaged, or not a PNG, BMP or JPEG picture");

    Size size{};
    std::rewind(stream);
    const std::optional<Size> measured =
        stbi_info_from_file(stream, &size.width, &size.height, nullptr) ? size : sizeOfPng(stream);
    const std::string side = std::to_string(largestReadSide);
    throw cannotRead(
        file, (measured ? "at " + std::to_string(measured->width) + " x " + std::to_string(measured->height) + " it"
                        : std::string("it")) +
                  " is larger than the reader takes; give at most 1 GB of pixels, as " + side + " x " + side +
                  " in RGBA");
}

}  // namespace

Picture loadPicture(const std::filesystem::path& file) {
    const File stream = openPicture(file);
    if (const char* damage = whileDoing("reading '" + file.string() + "'", [&] { return pngDamage(stream.get()); }))
        throw cannotRead(file, std::string("it is damaged: ") + damage);

    Reading reading{stream.get(), file};
    Size size{};
    const CodecMemory memory;
    if (jpegIsCutShort(file, stream.get())) throw cannotRead(file, "it is damaged: it is cut short");
    std::rewind(stream.get());
    const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgba(
        stbi_load_from_callbacks(&Reading::callbacks, &reading, &size.width, &size.height, nullptr, rgbaBytes),
        stbi_image_free);
    if (!rgba) explainRefusal(file, stream.get(), memory);
    if (std::min(size.width, size.height) < 1 || std::max(size.width, size.height) > Picture::largestSide)
        throw BadInput("'" + file.string() + "' must be 1 to " + std::to_string(Picture::largestSide) +
                       " pixels a side");

    Picture picture = whileDoing("reading '" + file.string() + "'", [&] { return Picture(size); });
    const stbi_uc* in = rgba.get();
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x, in += rgbaBytes) picture.at(x, y) = {in[3], in[0], in[1], in[2]};
    }
    return picture;
}

PictureFormat formatOf(const std::filesystem::path& file) {
    std::string ending = file.extension().string();
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".png") return PictureFormat::Png;
    if (ending == ".bmp") return PictureFormat::Bmp;
    throw BadInput("cannot write '" + file.string() + "': the name must end in .png or .bmp");
}

namespace {

/// Hands the file's bytes to `write` as the encoder makes them. The PNG encoder hands over the whole file once it is
/// made, so a lack of memory comes before the first byte.
bool encodePicture(const Picture& picture, PictureFormat format, stbi_write_func* write, void* context) {
    const auto [width, height] = picture.size();
    std::vector<stbi_uc> rgba(std::size_t(width) * height * rgbaBytes);
    stbi_uc* out = rgba.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const HostColour c = picture.at(x, y);
            for (const stbi_uc byte : {c.red, c.green, c.blue, c.alpha}) *out++ = byte;
        }
    }
    const CodecMemory memory;
    return format == PictureFormat::Png
               ? stbi_write_png_to_func(write, context, width, height, rgbaBytes, rgba.data(), 0) != 0
               : stbi_write_bmp_to_func(write, context, width, height, rgbaBytes, rgba.data()) != 0;
}

/// The reason that the last call failed, where it gave one.
int lastError() { return errno != 0 ? errno : EIO; }

}  // namespace

std::error_code savePicture(const Picture& picture, const std::filesystem::path& file, PictureFormat format) {
    // The file is opened at the first byte, so a lack of memory leaves no file. A file that was begun and not
    // finished is removed. The first call that fails tells why.
    struct Output {
        const std::filesystem::path& file;
        std::FILE* stream = nullptr;
        bool begun = false;
        bool finished = false;
        int error = 0;

        void fail() { error = lastError(); }

        ~Output() {
            if (stream) std::fclose(stream);
            if (!begun || finished) return;
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    } output{file};
    const auto write = [](void* to, void* data, int size) {
        Output& into = *static_cast<Output*>(to);
        if (into.error) return;
        errno = 0;
        if (!std::exchange(into.begun, true) && !(into.stream = std::fopen(into.file.string().c_str(), "wb"))) {
            into.begun = false;
            return into.fail();
        }
        if (std::fwrite(data, 1, std::size_t(size), into.stream) != std::size_t(size)) into.fail();
    };
    const bool encoded = encodePicture(picture, format, write, &output);
    if (!output.error && (!encoded || !output.begun)) output.error = EIO;
    // Most of what fails to reach the disk shows only here, when the last of it is written out.
    errno = 0;
    if (!output.error && std::fclose(std::exchange(output.stream, nullptr)) != 0) output.fail();
    output.finished = !output.error;
    return output.error ? std::error_code(output.error, std::generic_category()) : std::error_code();
}

std::error_code writePicture(const Picture& picture, std::FILE* stream, PictureFormat format) {
    struct Output {
        std::FILE* stream;
        int error = 0;
    } output{stream};
    const auto write = [](void* to, void* data, int size) {
        Output& into = *static_cast<Output*>(to);
        errno = 0;
        if (!into.error && std::fwrite(data, 1, std::size_t(size), into.stream) != std::size_t(size))
            into.error = lastError();
    };
    const bool encoded = encodePicture(picture, format, write, &output);
    if (!output.error && !encoded) output.error = EIO;
    errno = 0;
    if (!output.error && std::fflush(stream) != 0) output.error = lastError();
    return output.error ? std::error_code(output.error, std::generic_category()) : std::error_code();
}

}  // namespace qv::standin
