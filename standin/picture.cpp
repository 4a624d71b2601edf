#include "standin/picture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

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
