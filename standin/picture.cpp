#include "standin/picture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <fstream>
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

Picture loadPicture(const std::filesystem::path& file) {
    Size size{};
    const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgba(
        stbi_load(file.string().c_str(), &size.width, &size.height, nullptr, rgbaBytes), stbi_image_free);
    if (!rgba) throw BadInput("cannot read '" + file.string() + "': give a PNG, BMP or JPEG picture that exists");
    if (std::min(size.width, size.height) < 1 || std::max(size.width, size.height) > Picture::largestSide)
        throw BadInput("'" + file.string() + "' must be 1 to " + std::to_string(Picture::largestSide) +
                       " pixels a side");

    Picture picture(size);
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

bool savePicture(const Picture& picture, const std::filesystem::path& file, PictureFormat format) {
    const auto [width, height] = picture.size();
    std::vector<stbi_uc> rgba(std::size_t(width) * height * rgbaBytes);
    stbi_uc* out = rgba.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const HostColour c = picture.at(x, y);
            for (const stbi_uc byte : {c.red, c.green, c.blue, c.alpha}) *out++ = byte;
        }
    }

    // The PNG writer hands over the whole file once it is made, so a lack of memory leaves no file. A file that was
    // begun and not finished is removed.
    struct Output {
        const std::filesystem::path& file;
        std::ofstream stream{};
        bool begun = false;
        bool finished = false;

        ~Output() {
            if (!begun || finished) return;
            stream.close();
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    } output{file};
    const auto write = [](void* to, void* data, int size) {
        Output& into = *static_cast<Output*>(to);
        if (!std::exchange(into.begun, true)) into.stream.open(into.file, std::ios::binary);
        into.stream.write(static_cast<const char*>(data), size);
    };
    const CodecMemory memory;
    const bool encoded = format == PictureFormat::Png
                             ? stbi_write_png_to_func(write, &output, width, height, rgbaBytes, rgba.data(), 0)
                             : stbi_write_bmp_to_func(write, &output, width, height, rgbaBytes, rgba.data());
    if (encoded && output.begun) {
        output.stream.close();
        output.finished = output.stream.good();
    }
    return output.finished;
}

}  // namespace qv::standin
