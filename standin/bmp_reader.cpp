#include "standin/bmp_reader.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace qv::standin {
namespace {

constexpr std::size_t fileHeaderBytes = 14;
constexpr std::size_t largestInfoBytes = 124;
/// Masks after a header of 40 bytes.
constexpr std::size_t maskBytes = 12;
constexpr std::array infoSizes{12u, 40u, 52u, 56u, 64u, 108u, 124u};
constexpr std::uint32_t os2InfoSize = 64;
constexpr std::array depths{1, 4, 8, 16, 24, 32};

enum Compression : std::uint32_t { rgb, rle8, rle4, bitFields };

[[noreturn]] void damaged(const char* why) { throw BmpRefused(true, why); }
[[noreturn]] void notRead(const char* why) { throw BmpRefused(false, why); }

void readExactly(std::FILE* stream, std::uint8_t* to, std::size_t bytes) {
    if (std::fread(to, 1, bytes, stream) != bytes) damaged("it is cut short");
}

void seek(std::FILE* stream, std::uint32_t offset) {
    // Beyond the end the seek succeeds, and the first read says the file is cut short.
    if (std::fseek(stream, long(offset), SEEK_SET) != 0) damaged("it is cut short");
}

std::uint32_t little16(const std::uint8_t* at) { return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8; }
std::uint32_t little32(const std::uint8_t* at) { return little16(at) | little16(at + 2) << 16; }

/// Empty, or one run of bits.
bool isChannelMask(std::uint32_t mask) {
    return mask == 0 || std::has_single_bit((std::uint64_t(mask) >> std::countr_zero(mask)) + 1);
}

}  // namespace

BmpHeader readBmpHeader(std::FILE* stream) {
    std::array<std::uint8_t, fileHeaderBytes + largestInfoBytes + maskBytes> bytes{};
    readExactly(stream, bytes.data(), fileHeaderBytes + 4);
    if (bytes[0] != 'B' || bytes[1] != 'M') damaged("it does not start as a BMP does");
    const std::uint32_t infoSize = little32(&bytes[14]);
    if (std::ranges::find(infoSizes, infoSize) == infoSizes.end())
        damaged("its header is of no size that a BMP header has");
    readExactly(stream, &bytes[fileHeaderBytes + 4], infoSize - 4);
    const std::uint8_t* info = &bytes[fileHeaderBytes];

    BmpHeader header{};
    header.pixelsAt = little32(&bytes[10]);
    std::uint32_t compression = rgb, coloursUsed = 0;
    if (infoSize == 12) {
        header.width = int(little16(info + 4));
        header.height = int(little16(info + 6));
        header.depth = int(little16(info + 10));
    } else {
        header.width = std::int32_t(little32(info + 4));
        const std::int64_t height = std::int32_t(little32(info + 8));
        header.topDown = height < 0;
        header.height = int(std::min<std::int64_t>(height < 0 ? -height : height, INT32_MAX));
        header.depth = int(little16(info + 14));
        compression = little32(info + 16);
        coloursUsed = little32(info + 32);
    }

    // The later compressions (JPEG and PNG inside a BMP, and OS/2's Huffman and 24-bit RLE, which its own header
    // numbers 3 and 4) hold pixels that are not rows of samples; a JPEG or PNG inside leaves the depth 0.
    if (compression > bitFields || (infoSize == os2InfoSize && compression > rle4))
        notRead("it is a compressed BMP of a kind that is not read");
    if (std::ranges::find(depths, header.depth) == depths.end()) damaged("its depth is not one that a BMP has");
    const bool suits = compression == rgb || (compression == rle8 && header.depth == 8) ||
                       (compression == rle4 && header.depth == 4) || (compression == bitFields && header.depth > 8);
    if (!suits) damaged("its compression does not suit its depth");
    header.coding = compression == rle8   ? BmpHeader::Coding::Rle8
                    : compression == rle4 ? BmpHeader::Coding::Rle4
                                          : BmpHeader::Coding::Plain;

    std::size_t headersEnd = fileHeaderBytes + infoSize;
    if (compression == bitFields) {
        if (infoSize == 40) {
            readExactly(stream, &bytes[headersEnd], maskBytes);
            headersEnd += maskBytes;
        }
        for (std::size_t channel = 0; channel < (infoSize >= 56 ? 4 : 3); ++channel)
            header.masks[channel] = little32(info + 40 + 4 * channel);
        const bool runs = std::ranges::all_of(header.masks, isChannelMask) &&
                          std::all_of(header.masks.begin(), header.masks.begin() + 3, [](auto m) { return m != 0; });
        if (!runs) damaged("its colour masks are not runs of bits");
        if (std::ranges::any_of(header.masks, [](std::uint32_t mask) { return std::popcount(mask) > 8; }))
            notRead("it is a BMP of more than 8 bits a channel, a kind that is not read");
    } else if (header.depth == 16) {
        header.masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (header.depth > 8) {
        // The fourth byte of a 32-bit pixel is spare unless a mask names it.
        header.masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
    }

    if (header.depth > 8) {
        if (header.pixelsAt < headersEnd) damaged("its pixels start inside its header");
        return header;
    }
    // OS/2's first header has no count: its palette has an entry for every index.
    const std::uint32_t indices = 1u << header.depth;
    header.colours = int(coloursUsed == 0 ? indices : std::min(coloursUsed, indices));
    const std::size_t entryBytes = infoSize == 12 ? 3 : 4;
    const std::size_t paletteBytes = std::size_t(header.colours) * entryBytes;
    if (header.pixelsAt < headersEnd + paletteBytes) damaged("its pixels start before its palette ends");
    std::array<std::uint8_t, 256 * 4> palette{};
    readExactly(stream, palette.data(), paletteBytes);
    for (int i = 0; i < header.colours; ++i) {
        const std::uint8_t* entry = &palette[std::size_t(i) * entryBytes];
        header.palette[std::size_t(i)] = {255, entry[2], entry[1], entry[0]};
    }
    return header;
}

namespace {

/// Where the pixels of row y, in the order of the file, go.
HostColour* rowOf(const platform::PictureRows& rows, const BmpHeader& header, int y) {
    return rows.first + std::ptrdiff_t(header.topDown ? y : header.height - 1 - y) * rows.pitch;
}

HostColour colourOf(const BmpHeader& header, unsigned index) {
    if (index >= unsigned(header.colours)) damaged("a pixel names a colour beyond its palette");
    return header.palette[index];
}

/// One of a pixel's masks, and the 8-bit level of each value within it: its bits repeated down from the top, so that
/// 5 bits of 31 give 255 and of 16 give 132.
struct Channel {
    int shift;
    std::uint32_t mask;
    std::array<std::uint8_t, 256> levels;

    explicit Channel(std::uint32_t bits) : shift(bits ? std::countr_zero(bits) : 0), mask(bits), levels{} {
        const int width = std::popcount(bits);
        for (std::uint32_t value = 0; width > 0 && value < (1u << width); ++value) {
            std::uint32_t level = value << (8 - width);
            for (int filled = width; filled < 8; filled *= 2) level |= level >> filled;
            levels[value] = std::uint8_t(level);
        }
    }

    std::uint8_t of(std::uint32_t pixel) const { return levels[(pixel & mask) >> shift]; }
};

void readPlainPixels(std::FILE* stream, const BmpHeader& header, platform::PictureSink& sink) {
    const platform::PictureRows rows = sink.begin(header.width, header.height);
    // The sink has taken the size: both sides are at least 1, and a row's bytes fit easily.
    const std::size_t width = std::size_t(header.width);
    const std::size_t usedBytes = (width * std::size_t(header.depth) + 7) / 8;
    const std::size_t rowBytes = (usedBytes + 3) / 4 * 4;
    std::vector<std::uint8_t> row(rowBytes);
    const std::array<Channel, 4> channels{Channel(header.masks[0]), Channel(header.masks[1]), Channel(header.masks[2]),
                                          Channel(header.masks[3])};
    const bool plainBgr = header.depth >= 24 && header.masks == std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF};
    const int pixelBytes = header.depth / 8;

    seek(stream, header.pixelsAt);
    for (int y = 0; y < header.height; ++y) {
        // The last row's padding holds no pixel, and some writers leave it out.
        readExactly(stream, row.data(), y + 1 < header.height ? rowBytes : usedBytes);
        HostColour* out = rowOf(rows, header, y);
        const std::uint8_t* in = row.data();
        if (header.depth <= 8) {
            const unsigned lowBits = (1u << header.depth) - 1;
            for (std::size_t x = 0; x < width; ++x) {
                const std::size_t bit = x * std::size_t(header.depth);
                out[x] = colourOf(header, unsigned(in[bit / 8] >> (8 - header.depth - bit % 8)) & lowBits);
            }
        } else if (plainBgr) {
            for (std::size_t x = 0; x < width; ++x, in += pixelBytes) out[x] = {255, in[2], in[1], in[0]};
        } else {
            for (std::size_t x = 0; x < width; ++x, in += pixelBytes) {
                std::uint32_t pixel = 0;
                for (int i = pixelBytes - 1; i >= 0; --i) pixel = pixel << 8 | in[i];
                out[x] = {header.masks[3] ? channels[3].of(pixel) : std::uint8_t(255), channels[0].of(pixel),
                          channels[1].of(pixel), channels[2].of(pixel)};
            }
        }
    }
}

/// The bytes of a compressed bitmap, a block at a time.
class ByteSource {
public:
    explicit ByteSource(std::FILE* stream) : stream_(stream), block_(std::size_t(1) << 16) {}

    unsigned next() {
        if (at_ == end_) {
            end_ = std::fread(block_.data(), 1, block_.size(), stream_);
            at_ = 0;
            if (end_ == 0) damaged("it is cut short");
        }
        return block_[at_++];
    }

private:
    std::FILE* stream_;
    std::vector<std::uint8_t> block_;
    std::size_t at_ = 0, end_ = 0;
};

/// Follows the codes of an RLE bitmap from its first, calling `put(x, y, index)` for each pixel they give within the
/// picture, y counted in the file's order. It ends at the end of the bitmap, at the last row's last pixel, or when a
/// code moves past the last row. A run or a move past the end of a row is cut at it, and a file that ends before any
/// of these is cut short.
template <class Put>
void followRuns(std::FILE* stream, const BmpHeader& header, Put&& put) {
    seek(stream, header.pixelsAt);
    ByteSource in(stream);
    const bool fourBits = header.coding == BmpHeader::Coding::Rle4;
    const int width = header.width;
    int x = 0, y = 0;
    const auto give = [&](unsigned index) {
        if (x < width) put(x++, y, index);
    };
    while (y < header.height && !(y == header.height - 1 && x == width)) {
        const unsigned count = in.next(), code = in.next();
        if (count > 0) {
            // A run: the one byte's index, or its two of 4 bits in turn.
            for (unsigned i = 0; i < count; ++i) give(fourBits ? code >> (i % 2 == 0 ? 4 : 0) & 15 : code);
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            return;
        } else if (code == 2) {
            x = std::min(width, x + int(in.next()));
            y += int(in.next());
        } else {
            // That many pixels as they are, in bytes padded to an even count.
            unsigned byte = 0;
            for (unsigned i = 0; i < code; ++i) {
                if (!fourBits || i % 2 == 0) byte = in.next();
                give(fourBits ? byte >> (i % 2 == 0 ? 4 : 0) & 15 : byte);
            }
            if ((fourBits ? (code + 1) / 2 : code) % 2 != 0) in.next();
        }
    }
}

void readRunPixels(std::FILE* stream, const BmpHeader& header, platform::PictureSink& sink) {
    if (header.width > 0 && header.height > 0)
        followRuns(stream, header, [&](int, int, unsigned i) { colourOf(header, i); });
    const platform::PictureRows rows = sink.begin(header.width, header.height);
    // What the codes pass over is the palette's first colour, as a bitmap of index 0 everywhere.
    for (int y = 0; y < header.height; ++y) std::fill_n(rowOf(rows, header, y), header.width, header.palette[0]);
    followRuns(stream, header, [&](int x, int y, unsigned i) { rowOf(rows, header, y)[x] = colourOf(header, i); });
}

}  // namespace

void readBmpPixels(std::FILE* stream, const BmpHeader& header, platform::PictureSink& sink) {
    if (header.coding == BmpHeader::Coding::Plain)
        readPlainPixels(stream, header, sink);
    else
        readRunPixels(stream, header, sink);
}

}  // namespace qv::standin
