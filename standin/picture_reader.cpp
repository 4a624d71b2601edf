// Reading a picture file: the same answers on every system, whichever codec decodes it. PNG and JPEG go to the
// system's codecs, BMP to the host's own reader.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/picture_codecs.h"
#include "standin/bmp_reader.h"
#include "standin/errors.h"
#include "standin/picture.h"

namespace qv::standin {
namespace {

/// Whatever the file, RGBA of this size a side is taken, and no more pixels than that.
constexpr int largestReadSide = 16384;
constexpr std::uint64_t largestReadPixels = std::uint64_t(largestReadSide) * largestReadSide;

enum class Kind { Png, Jpeg, Bmp, RunLengthBmp };

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

/// A picture file opened, with its size in bytes, or the largest size where the system does not tell it.
struct OpenedFile {
    File stream;
    std::uintmax_t bytes;
};

BadInput cannotRead(const std::filesystem::path& file, const std::string& why) {
    return BadInput("cannot read '" + file.string() + "': " + why);
}

BadInput damaged(const std::filesystem::path& file, const std::string& why) {
    return cannotRead(file, "it is damaged: " + why);
}

/// Throws what is wrong with a file that the reader cannot be given.
OpenedFile openPicture(const std::filesystem::path& file) {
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
    const std::uintmax_t bytes = std::filesystem::file_size(file, error);
    if (error) return {std::move(stream), UINTMAX_MAX};
    if (bytes == 0) throw cannotRead(file, "it is empty; give a PNG, BMP or JPEG picture");
    return {std::move(stream), bytes};
}

/// By its first bytes, whatever its name.
std::optional<Kind> kindOf(std::FILE* stream) {
    std::array<char, 8> start{};
    std::rewind(stream);
    const std::string_view read(start.data(), std::fread(start.data(), 1, start.size(), stream));
    if (read == std::string_view("\x89PNG\r\n\x1a\n", 8)) return Kind::Png;
    if (read.starts_with("\xFF\xD8\xFF")) return Kind::Jpeg;
    if (read.starts_with("BM")) return Kind::Bmp;
    return std::nullopt;
}

/// False when a file of `bytes` could not hold a picture of `size`, whatever it holds.
///
/// A PNG keeps at least a bit of each pixel in its image data, once a pass: 1 / 8 of a byte. Deflate unpacks each
/// byte it keeps to at most 1032: a match of 258 bytes costs at least two bits, a length code and a distance code of
/// one bit each. So a PNG of `bytes` holds at most 8 x 1032 pixels a byte.
///
/// A JPEG codes each 8 x 8 block of every component, in the first scan that holds it, with a code of at least a bit
/// for its DC term (arithmetic coding, which can spend less, is not read). A component may be sampled as little as
/// 1 in 4 across and down, so the first has at least ceil(width / 32) x ceil(height / 32) blocks, a bit each.
///
/// An uncompressed BMP keeps its pixels unpacked, a bit each at the least.
///
/// An RLE bitmap may end at its first code, every pixel left the first colour of its palette, so its bytes bound
/// nothing but the largest picture that the reader takes. Its codes are followed to their end before the picture is
/// made, so a damaged one is refused before it costs memory, and a sound one costs its picture.
bool couldHold(Kind kind, std::uintmax_t bytes, Size size) {
    const std::uint64_t width = size.width, height = size.height;
    switch (kind) {
        case Kind::Png: return width * height / (8 * 1032) <= bytes;
        case Kind::Jpeg: return (width + 31) / 32 * ((height + 31) / 32) / 8 <= bytes;
        case Kind::Bmp: return width * height / 8 <= bytes;
        case Kind::RunLengthBmp: return true;
    }
    return false;
}

/// Makes the picture once the codec knows its size, if the host takes that size and the file could hold it, and
/// gives the codec its rows.
class PictureMaker final : public platform::PictureSink {
public:
    PictureMaker(const std::filesystem::path& file, Kind kind, std::uintmax_t bytes)
        : file_(file), kind_(kind), bytes_(bytes) {}

    int largestSide() const override { return Picture::largestSide; }

    void check(int width, int height) override {
        if (!couldHold(kind_, bytes_, {width, height}))
            throw damaged(file_, "it claims more pixels than its bytes could hold");
        if (std::min(width, height) < 1 || std::max(width, height) > Picture::largestSide)
            throw BadInput("'" + file_.string() + "' must be 1 to " + std::to_string(Picture::largestSide) +
                           " pixels a side");
        if (std::uint64_t(width) * std::uint64_t(height) > largestReadPixels) {
            const std::string side = std::to_string(largestReadSide);
            throw cannotRead(file_, "at " + std::to_string(width) + " x " + std::to_string(height) +
                                        " it is larger than the reader takes; give at most 1 GB of pixels, as " + side +
                                        " x " + side + " in RGBA");
        }
    }

    platform::PictureRows begin(int width, int height) override {
        check(width, height);
        picture_ = whileDoing("reading '" + file_.string() + "'", [&] { return Picture::unwritten({width, height}); });
        const Frame frame = picture_.frame();
        return {static_cast<HostColour*>(frame.pixels), frame.rowBytes / std::ptrdiff_t(sizeof(HostColour))};
    }

    /// Once the codec has written every row.
    Picture take() {
        picture_.padRows();
        return std::move(picture_);
    }

private:
    const std::filesystem::path& file_;
    Kind kind_;
    std::uintmax_t bytes_;
    Picture picture_;
};

/// The headers are read first, so that the size is judged, for what the file's coding could hold, before the picture
/// is made.
Picture readBmp(const std::filesystem::path& file, std::FILE* stream, std::uintmax_t bytes) try {
    std::rewind(stream);
    const BmpHeader header = readBmpHeader(stream);
    PictureMaker maker(file, header.coding == BmpHeader::Coding::Plain ? Kind::Bmp : Kind::RunLengthBmp, bytes);
    readBmpPixels(stream, header, maker);
    return maker.take();
} catch (const BmpRefused& refused) {
    if (refused.damaged) throw damaged(file, refused.what());
    throw cannotRead(file, refused.what());
}

}  // namespace

Picture loadPicture(const std::filesystem::path& file) {
    const auto [stream, bytes] = openPicture(file);
    const std::optional<Kind> kind = kindOf(stream.get());
    if (!kind) throw cannotRead(file, "it is damaged, or not a PNG, BMP or JPEG picture");
    if (kind == Kind::Bmp) return readBmp(file, stream.get(), bytes);
    PictureMaker maker(file, *kind, bytes);

    using platform::Decoded;
    const Decoded decoded = platform::decodePicture(
        stream.get(), kind == Kind::Png ? platform::CodedFormat::Png : platform::CodedFormat::Jpeg, maker);
    if (decoded.outcome == Decoded::Outcome::OutOfMemory) throw OutOfMemory("reading '" + file.string() + "'");
    if (decoded.outcome == Decoded::Outcome::Damaged) throw damaged(file, decoded.why);
    return maker.take();
}

}  // namespace qv::standin
