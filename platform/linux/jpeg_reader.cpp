// JPEG by libjpeg-turbo, with its accurate integer transform and its smooth upsampling of colour, both its defaults.
// Its errors end in a long jump, so each step that may raise one runs in a function of its own that holds nothing
// with a destructor, and the sink, which may throw, is called between them.
//
// A file may leave out its Huffman tables and code with the ones the standard gives, as motion JPEG does: libjpeg-turbo
// fills DC and AC tables 0 and 1 in with those, as every reader does. A table in another place, or a quantisation
// table, that a scan uses and the file never defines is an error of libjpeg's.
#include <cstdio>
// After <cstdio>, which it needs and does not include.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>

#include "platform/linux/picture_readers.h"

namespace qv::platform {
namespace {

struct JpegReading {
    jpeg_error_mgr errors;  // first, so that the library's pointer to it is one to the whole
    std::jmp_buf jump;
    int code = 0;  ///< of the error or warning that ended the reading
    bool warned = false;
};

JpegReading& readingOf(j_common_ptr jpeg) { return *reinterpret_cast<JpegReading*>(jpeg->err); }

[[noreturn]] void stop(j_common_ptr jpeg) {
    JpegReading& reading = readingOf(jpeg);
    reading.code = jpeg->err->msg_code;
    std::longjmp(reading.jump, 1);
}

/// libjpeg goes on past what it warns of, with zeros in place of data that is missing or cannot be decoded; here the
/// file is damaged instead. Its traces (levels 0 and up) are not warnings.
void stopAtAWarning(j_common_ptr jpeg, int level) {
    if (level >= 0) return;
    JpegReading& reading = readingOf(jpeg);
    reading.warned = true;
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
    const char* const why = reading.code == JERR_NO_HUFF_TABLE || reading.code == JERR_NO_QUANT_TABLE
                                ? "it uses a table that it never defines"
                            : reading.code == JWRN_JPEG_EOF || reading.code == JWRN_HIT_MARKER ? "it is cut short"
                            : reading.warned ? "its coded data is corrupt"
                                             : "its markers do not make a JPEG";
    return {Decoded::Outcome::Damaged, why};
}

}  // namespace

Decoded decodeJpeg(std::FILE* stream, PictureSink& sink) {
    jpeg_decompress_struct jpeg{};
    JpegReading reading{};
    jpeg.err = jpeg_std_error(&reading.errors);
    reading.errors.error_exit = stop;
    reading.errors.emit_message = stopAtAWarning;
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
