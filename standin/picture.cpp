#include "standin/picture.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/picture_codecs.h"
#include "standin/codec_memory.h"
#include "standin/errors.h"

namespace qv::standin {
namespace {

constexpr HostColour padding{0xCA, 0xFE, 0xD0, 0x0D};
constexpr int rgbaBytes = 4;

}  // namespace

Picture::Picture(Size size, HostColour colour) : size_(size), pixels_(pitch() * size.height, padding) {
    for (int y = 0; y < height(); ++y) std::fill_n(&at(0, y), width(), colour);
}

Picture Picture::unwritten(Size size) {
    Picture picture;
    picture.size_ = size;
    picture.pixels_.resize(picture.pitch() * std::size_t(size.height));
    return picture;
}

void Picture::padRows() {
    for (int y = 0; y < height(); ++y) std::fill(&at(width(), y), &at(0, y) + pitch(), padding);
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

PictureFormat formatOf(const std::filesystem::path& file) {
    std::string ending = file.extension().string();
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".png") return PictureFormat::Png;
    if (ending == ".bmp") return PictureFormat::Bmp;
    throw BadInput("cannot write '" + file.string() + "': the name must end in .png or .bmp");
}

namespace {

/// Hands the file's bytes to `write` as the encoder makes them: stb's, for BMP, and for PNG where the system has no
/// writer. Its PNG encoder hands over the whole file once it is made, so a lack of memory comes before the first byte.
bool encodePicture(const Picture& picture, PictureFormat format, stbi_write_func* write, void* context) {
    const auto [width, height] = picture.size();
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * rgbaBytes);
    std::uint8_t* out = rgba.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const HostColour c = picture.at(x, y);
            for (const std::uint8_t byte : {c.red, c.green, c.blue, c.alpha}) *out++ = byte;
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

std::error_code writePicture(const Picture& picture, std::FILE* stream, PictureFormat format) {
    // Closed on every path. The first call that fails tells why.
    struct Output {
        std::FILE* stream;
        int error = 0;

        ~Output() {
            if (stream) std::fclose(stream);
        }
    } output{stream};
    const auto write = [](void* to, void* data, int size) {
        Output& into = *static_cast<Output*>(to);
        errno = 0;
        if (!into.error && std::fwrite(data, 1, std::size_t(size), into.stream) != std::size_t(size))
            into.error = lastError();
    };
    const std::optional<std::error_code> written =
        format == PictureFormat::Png ? platform::encodePng(picture.frame(), output.stream) : std::nullopt;
    if (written) {
        output.error = written->value();
    } else if (!encodePicture(picture, format, write, &output) && !output.error) {
        output.error = EIO;
    }
    // Most of what fails to reach the disk shows only here, when the last of it is written out.
    errno = 0;
    if (std::fclose(std::exchange(output.stream, nullptr)) != 0 && !output.error) output.error = lastError();
    return output.error ? std::error_code(output.error, std::generic_category()) : std::error_code();
}

std::error_code savePicture(const Picture& picture, const std::filesystem::path& file, PictureFormat format) {
    errno = 0;
    std::FILE* const stream = std::fopen(file.string().c_str(), "wb");
    if (!stream) return {lastError(), std::generic_category()};
    // A file that was begun and not finished is removed, also when memory runs short.
    struct Unfinished {
        const std::filesystem::path& file;
        bool finished = false;

        ~Unfinished() {
            std::error_code ignored;
            if (!finished) std::filesystem::remove(file, ignored);
        }
    } unfinished{file};
    const std::error_code error = writePicture(picture, stream, format);
    unfinished.finished = !error;
    return error;
}

}  // namespace qv::standin
