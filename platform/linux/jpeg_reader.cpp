// JPEG by libjpeg-turbo, with its accurate integer transform and its smooth upsampling of colour, both its defaults.
// Its errors end in a long jump, so each step that may raise one runs in a function of its own that holds nothing
// with a destructor, and the sink, which may throw, is called between them.
//
// A file may leave out its Huffman tables and code with the ones the standard gives, as motion JPEG does: libjpeg-turbo
// fills DC and AC tables 0 and 1 in with those, as every reader does. A table in another place, or a quantisation
// table, that a scan uses and the file never defines is an error of libjpeg's.
#include <cstdio>
// After <cstdio>, which it needs and does not include.
#include <jpeglib.h>

// After <jpeglib.h>, whose configuration decides which codes there are.
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <string_view>

#include "platform/linux/picture_readers.h"

namespace qv::platform {
namespace {

constexpr const char* cutShort = "it is cut short";
constexpr const char* corrupt = "its coded data is corrupt";

/// One of libjpeg's warnings, after which it goes on decoding, and what it says of the pixels. Where they are missing
/// or made up (libjpeg puts zeros in place of data that it lacks or cannot decode) the file is damaged, for the reason
/// given; where the warning speaks of a header on which no pixel hangs, `damage` is null and the file is read.
struct Warning {
    J_MESSAGE_CODE code;
    const char* damage;
};

constexpr Warning warnings[] = {
    // Missing: the data ends, or a marker comes, before the last block is decoded.
    {JWRN_JPEG_EOF, cutShort},
    {JWRN_HIT_MARKER, cutShort},
    // Made up: the decoder passes over, or guesses past, what it cannot decode.
    {JWRN_HUFF_BAD_CODE, corrupt},      // a code that no table holds
    {JWRN_ARITH_BAD_CODE, corrupt},     // its like in arithmetic coding, which is refused before it is decoded
    {JWRN_EXTRANEOUS_DATA, corrupt},    // bytes where a marker belongs: coded data past the blocks, a length wrong
    {JWRN_MUST_RESYNC, corrupt},        // a restart marker out of its turn: intervals lost or repeated
    {JWRN_BOGUS_PROGRESSION, corrupt},  // coefficients refined before they were begun, or coded twice
    {JWRN_TOO_MUCH_DATA, corrupt},      // a row asked for past the last, which the reader never asks
    // Of a header alone.
    {JWRN_NOT_SEQUENTIAL, nullptr},  // a sequential scan's spectrum and bits not 0 to 63 and 0, as some writers leave
                                     // them: a sequential decoder decodes all of each block, as such a writer codes it
    {JWRN_JFIF_MAJOR, nullptr},      // a JFIF revision past 1.x, as 3.01: its fields are read as 1.x's, pixels apart
    {JWRN_ADOBE_XFORM, nullptr},     // an Adobe colour transform unknown, taken as YCbCr or YCCK, as most files are
    {JWRN_BOGUS_ICC, nullptr},       // a colour profile out of order, raised only when it is asked for, as it is not
};

/// Every message of this libjpeg with its name, as the library's header lists them, for the check below.
struct Message {
    std::string_view name;
    J_MESSAGE_CODE code;
};
constexpr Message messages[] = {
#define JMESSAGE(code, string) {#code, code},
#include <jerror.h>
};

constexpr bool everyWarningIsDecided() {
    return std::ranges::all_of(messages, [](const Message& message) {
        return !message.name.starts_with("JWRN_") ||
               std::ranges::any_of(warnings, [&](const Warning& warning) { return warning.code == message.code; });
    });
}
static_assert(everyWarningIsDecided(), "a warning of this libjpeg is missing from the table of what each says");

struct JpegReading {
    jpeg_error_mgr errors;  // first, so that the library's pointer to it is one to the whole
    std::jmp_buf jump;
    int code = 0;                  ///< of the error or warning that ended the reading
    const char* damage = nullptr;  ///< what the warning that ended it says, if one did
};

JpegReading& readingOf(j_common_ptr jpeg) { return *reinterpret_cast<JpegReading*>(jpeg->err); }

[[noreturn]] void stop(j_common_ptr jpeg) {
    JpegReading& reading = readingOf(jpeg);
    reading.code = jpeg->err->msg_code;
    std::longjmp(reading.jump, 1);
}

/// Ends the reading at a warning of pixels missing or made up, and lets libjpeg go on past one of a header alone. A
/// warning that the table does not know is taken as damage. Traces (levels 0 and up) are not warnings.
void stopAtDamage(j_common_ptr jpeg, int level) {
    if (level >= 0) return;
    const int code = jpeg->err->msg_code;
    const Warning* const known =
        std::ranges::find_if(warnings, [&](const Warning& warning) { return warning.code == code; });
    const char* const damage = known == std::end(warnings) ? corrupt : known->damage;
    if (!damage) return;
    readingOf(jpeg).damage = damage;
    stop(jpeg);
}

bool readHeader(jpeg_decompress_struct& jpeg, JpegReading& reading, std::FILE* stream) {
    if (setjmp(reading.jump)) return false;
    jpeg_create_decompress(&jpeg);
    jpeg_stdio_src(&jpeg, stream);
    jpeg_read_header(&jpeg, TRUE);
    const bool inInk = jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK;
    jpeg.out_color_space = inInk ? JCS_CMYK : JCS_EXT_ARGB;
    // Four bytes a pixel, all of them, or the rows would not fit the picture's.
    jpeg_calc_output_dimensions(&jpeg);
    return jpeg.output_components == 4 && jpeg.output_width == jpeg.image_width &&
           jpeg.output_height == jpeg.image_height;
}

/// Ink to light, as an Adobe file keeps it: each ink is stored inverted, so a level times its black is what is left.
void cmykToArgb(HostColour* row, JDIMENSION width) {
    const auto times = [](unsigned level, unsigned black) { return std::uint8_t((level * black + 127) / 255); };
    for (JDIMENSION x = 0; x < width; ++x) {
        const auto* ink = reinterpret_cast<const std::uint8_t*>(&row[x]);
        row[x] = {0xFF, times(ink[0], ink[3]), times(ink[1], ink[3]), times(ink[2], ink[3])};
    }
}

bool readRows(jpeg_decompress_struct& jpeg, JpegReading& reading, PictureRows rows) {
    if (setjmp(reading.jump)) return false;
    jpeg_start_decompress(&jpeg);
    while (jpeg.output_scanline < jpeg.output_height) {
        HostColour* const row = rows.first + std::ptrdiff_t(jpeg.output_scanline) * rows.pitch;
        auto* samples = reinterpret_cast<JSAMPROW>(row);
        jpeg_read_scanlines(&jpeg, &samples, 1);
        if (jpeg.out_color_space == JCS_CMYK) cmykToArgb(row, jpeg.output_width);
    }
    // Through the rest of the file's scans, to its end.
    jpeg_finish_decompress(&jpeg);
    return true;
}

Decoded outcome(const JpegReading& reading) {
    if (reading.code == JERR_OUT_OF_MEMORY) return {Decoded::Outcome::OutOfMemory, {}};
    const char* const why = reading.damage ? reading.damage
                            : reading.code == JERR_NO_HUFF_TABLE || reading.code == JERR_NO_QUANT_TABLE
                                ? "it uses a table that it never defines"
                                : "its markers do not make a JPEG";
    return {Decoded::Outcome::Damaged, why};
}

}  // namespace

Decoded decodeJpeg(std::FILE* stream, PictureSink& sink) {
    jpeg_decompress_struct jpeg{};
    JpegReading reading{};
    jpeg.err = jpeg_std_error(&reading.errors);
    reading.errors.error_exit = stop;
    reading.errors.emit_message = stopAtDamage;
    struct Destroyed {
        jpeg_decompress_struct& jpeg;
        ~Destroyed() { jpeg_destroy_decompress(&jpeg); }
    } destroyed{jpeg};

    if (!readHeader(jpeg, reading, stream)) return outcome(reading);
    // Arithmetic coding can spend less than a bit on a block, which the check of a file's size against its picture
    // takes as the least; few readers take it, and a file that uses it is refused as before.
    if (jpeg.arith_code)
        return {Decoded::Outcome::Damaged, "it is coded arithmetically, which the reader does not take"};
    const PictureRows rows = sink.begin(int(jpeg.image_width), int(jpeg.image_height));
    if (!readRows(jpeg, reading, rows)) return outcome(reading);
    return {};
}

}  // namespace qv::platform
