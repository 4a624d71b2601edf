// PNG by libpng. Its errors end in a long jump, so each step that may raise one runs in a function of its own that
// holds nothing with a destructor, and the sink, which may throw, is called between them.
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/linux/picture_readers.h"

namespace qv::platform {
namespace {

/// The largest chunk that libpng is let keep whole. Only the palette and its transparency are kept (768 and 256
/// bytes); the image data is read in pieces, and every other chunk is passed over without being held.
constexpr png_alloc_size_t largestKeptChunk = 4096;

png_uint_32 bigEndian(const png_byte* bytes) {
    return png_uint_32(bytes[0]) << 24 | png_uint_32(bytes[1]) << 16 | png_uint_32(bytes[2]) << 8 | bytes[3];
}

struct PngReading {
    std::FILE* stream;
    std::size_t position = 0;
    /// The signature and the header chunk's length, type, width and height, as they were read.
    std::array<png_byte, 24> start{};
    /// The longest transparency chunk met, in entries, as its length says. libpng drops one longer than the palette
    /// and reads on, with the warning that it gives an empty one too, which is no damage.
    png_uint_32 longestTransparency = 0;
    bool cutShort = false;
    bool refusedMemory = false;
    bool beyondBound = false;
    std::array<char, 128> error{};  ///< libpng's words, which it may keep on the stack that the jump leaves

    /// The size that the header claims, once libpng has taken the header whole: signature, length, type, checksum.
    std::pair<int, int> claimedSize() const { return {int(bigEndian(&start[16])), int(bigEndian(&start[20]))}; }

    Decoded outcome() const {
        if (refusedMemory) return {Decoded::Outcome::OutOfMemory, {}};
        // libpng's words for what its checks find, and zlib's for the Adler-32 of the image data.
        const std::string_view reason(error.data());
        const auto says = [&](std::string_view what) { return reason.find(what) != std::string_view::npos; };
        const char* why = cutShort                        ? "it is cut short"
                          : says("CRC error")             ? "the checksum of a chunk fails"
                          : says("incorrect data check")  ? "the checksum of its image data fails"
                          : says("Not enough image data") ? "its image data is cut short"
                          : says("Too much image data")   ? "it holds more image data than its size needs"
                          : says("IDAT")                  ? "its image data cannot be unpacked"
                                                          : "its chunks do not make a PNG";
        return {Decoded::Outcome::Damaged, why};
    }
};

PngReading& readingOf(png_structp png) { return *static_cast<PngReading*>(png_get_io_ptr(png)); }

void readBytes(png_structp png, png_bytep data, png_size_t size) {
    PngReading& reading = readingOf(png);
    const std::size_t got = std::fread(data, 1, size, reading.stream);
    for (std::size_t i = 0; i < got && reading.position + i < reading.start.size(); ++i)
        reading.start[reading.position + i] = data[i];
    reading.position += got;
    if (got != size) {
        reading.cutShort = true;
        png_error(png, "cut short");
    }
    // A chunk's length and type are read together, before anything of its data.
    if ((png_get_io_state(png) & PNG_IO_CHUNK_HDR) != 0 && size == 8 && std::memcmp(data + 4, "tRNS", 4) == 0)
        reading.longestTransparency = std::max(reading.longestTransparency, bigEndian(data));
}

void raise(png_structp png, png_const_charp message) {
    std::array<char, 128>& error = static_cast<PngReading*>(png_get_error_ptr(png))->error;
    std::strncpy(error.data(), message, error.size() - 1);
    png_longjmp(png, 1);
}

/// libpng warns of what it can read past: of bytes after the end of the image data's stream, which zlib's own
/// readers pass over too, and of image data in a chunk that follows other chunks after the stream has ended. After the
/// last row it also warns, rather than fails, of whatever goes wrong in the rest of the stream: more data than the
/// rows, an Adler-32 that fails, a code that cannot be unpacked. Each of those makes the file damaged.
void warn(png_structp png, png_const_charp message) {
    const std::string_view said(message);
    const auto says = [&](std::string_view what) { return said.find(what) != std::string_view::npos; };
    // Of the header, just before libpng fails: a side past the bound that the sink gave.
    if (says("exceeds user limit")) static_cast<PngReading*>(png_get_error_ptr(png))->beyondBound = true;
    // libpng's warnings of the image data name its chunk first; zlib's words follow, as "IDAT: invalid distance code".
    const bool readPast = says("Extra compressed data") || says("Too many IDATs found");
    if ((said.starts_with("IDAT: ") && !readPast) || says("incorrect data check")) png_error(png, message);
}

png_voidp allocate(png_structp png, png_alloc_size_t size) {
    void* const block = std::malloc(size);
    if (!block) static_cast<PngReading*>(png_get_mem_ptr(png))->refusedMemory = true;
    return block;
}

void release(png_structp /*png*/, png_voidp block) { std::free(block); }

/// A palette's entries in the host's order, each with its transparency. libpng checks a file's indices against its
/// palette only in rows that it leaves as indices, so a palette file is read as indices, a byte each, and they are
/// looked up here.
class Palette {
public:
    /// From the palette and transparency that libpng has read, once it has checked that the palette is there.
    Palette(png_structp png, png_infop info) {
        png_colorp palette = nullptr;
        png_get_PLTE(png, info, &palette, &entries_);
        png_bytep alphas = nullptr;
        int transparent = 0;
        if (png_get_tRNS(png, info, &alphas, &transparent, nullptr) == 0) transparent = 0;
        for (int i = 0; i < entries_; ++i) {
            const png_byte alpha = i < transparent ? alphas[i] : png_byte(0xFF);
            colours_[std::size_t(i)] = {alpha, palette[i].red, palette[i].green, palette[i].blue};
        }
    }

    int entries() const { return entries_; }

    /// The row's indices, its first `width` bytes, become its pixels, from the last back, so that each pixel covers
    /// only indices already looked up. False where one names no entry.
    bool lookUp(HostColour* row, int width) const {
        const auto* const indices = reinterpret_cast<const png_byte*>(row);
        bool known = true;
        for (int x = width - 1; x >= 0; --x) {
            const png_byte index = indices[x];
            known &= index < entries_;
            row[x] = colours_[index];
        }
        return known;
    }

private:
    std::array<HostColour, 256> colours_{};  ///< those past the palette opaque black, as libpng shows them
    int entries_ = 0;
};

/// Through the header and the chunks before the image data.
bool readHeader(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

/// The transformations to straight ARGB of 8 bits, or for a palette to an index a byte, after which libpng makes its
/// buffers for a row.
bool transform(png_structp png, png_infop info, bool toIndices) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_packing(png);
    if (!toIndices) {
        png_set_strip_16(png);  // the high byte, not a rounding of the whole
        png_set_expand(png);    // 1, 2 and 4-bit grey to 8, transparency to alpha
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

/// Each pass over every row, straight into the picture; libpng puts the pixels of a pass in their places in the row.
/// A palette's indices are looked up in the last pass, which is the last to touch each row. `unknownIndex` tells
/// whether one named no entry.
bool readRows(png_structp png, png_infop info, PictureRows rows, int height, const Palette* palette,
              bool& unknownIndex) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int passes = png_set_interlace_handling(png);
    const int width = int(png_get_image_width(png, info));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            HostColour* const row = rows.first + y * rows.pitch;
            png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
            if (palette && pass + 1 == passes) unknownIndex |= !palette->lookUp(row, width);
        }
    }
    // The chunks after the image data are checked too, up to the end chunk.
    png_read_end(png, info);
    return true;
}

}  // namespace

Decoded decodePng(std::FILE* stream, PictureSink& sink) {
    PngReading reading{stream};
    png_structp png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &reading, raise, warn, &reading, allocate, release);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    struct Freed {
        png_structp& png;
        png_infop& info;
        ~Freed() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    } freed{png, info};
    if (!info) return {Decoded::Outcome::OutOfMemory, {}};

    png_set_read_fn(png, &reading, readBytes);
    // A chunk whose checksum fails makes the file damaged, be it critical or not.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    // The Adler-32 of the image data is checked by default. The option that would ignore it is left alone: set at
    // all, even to off, it turns the check off in this libpng.
    // No colour is changed, so of the ancillary chunks only the transparency is read; the rest are checked and passed.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, reinterpret_cast<png_const_bytep>("tRNS"), 1);
    png_set_chunk_malloc_max(png, largestKeptChunk);
    // libpng stops at a side past the sink's bound, whatever follows, and the sink says why.
    png_set_user_limits(png, png_uint_32(sink.largestSide()), png_uint_32(sink.largestSide()));
    // Its own check of palette indices would warn again, later, of what the lookup finds.
    png_set_check_for_invalid_index(png, 0);

    if (!readHeader(png, info)) {
        if (reading.beyondBound) {
            const auto [width, height] = reading.claimedSize();
            sink.check(width, height);
        }
        return reading.outcome();
    }
    const int width = int(png_get_image_width(png, info)), height = int(png_get_image_height(png, info));
    // Before libpng makes its buffers for a row, which follow the width, so that a size refused costs nothing.
    sink.check(width, height);
    const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    const std::optional<Palette> palette = indexed ? std::optional<Palette>(std::in_place, png, info) : std::nullopt;
    if (palette && reading.longestTransparency > png_uint_32(palette->entries()))
        return {Decoded::Outcome::Damaged, "its transparency names more colours than its palette holds"};

    if (!transform(png, info, indexed)) return reading.outcome();
    // Every kind of PNG comes out as four bytes a pixel, or one index; a row of any other length would not fit.
    if (png_get_rowbytes(png, info) != png_size_t(width) * (indexed ? 1 : sizeof(HostColour)))
        return {Decoded::Outcome::Damaged, "its chunks do not make a PNG"};
    const PictureRows rows = sink.begin(width, height);
    bool unknownIndex = false;
    if (!readRows(png, info, rows, height, palette ? &*palette : nullptr, unknownIndex)) return reading.outcome();
    if (unknownIndex) return {Decoded::Outcome::Damaged, "a pixel names a colour that its palette lacks"};
    return {};
}

}  // namespace qv::platform
