// JPEG by libjpeg-turbo, with its accurate integer transform and its smooth upsampling of colour, both its defaults.
// Its errors end in a long jump, so each step that may raise one runs in a function of its own that holds nothing
// with a destructor, and the sink, which may throw, is called between them.
#include <cstdio>
// After <cstdio>, which it needs and does not include.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/linux/picture_readers.h"

namespace qv::platform {
namespace {

struct JpegReading {
    jpeg_error_mgr errors;  // first, so that the library's pointer to it is one to the whole
    std::jmp_buf jump;
    int code = 0;  ///< of the error or warning that ended the reading
    bool warned = false;
    bool usedAnUndefinedTable = false;
};

JpegReading& readingOf(j_common_ptr jpeg) { return *reinterpret_cast<JpegReading*>(jpeg->err); }

/// True when the scan being decoded codes with a Huffman table that holds no code: one that the file never defines,
/// which `defineNoTables` left empty.
bool scanUsesAnEmptyTable(j_decompress_ptr jpeg) {
    const auto empty = [](const JHUFF_TBL* table) {
        return table && std::all_of(table->bits + 1, table->bits + 17, [](UINT8 count) { return count == 0; });
    };
    // It shows as a code that no table holds, met while a scan is decoded.
    if (jpeg->err->msg_code != JWRN_HUFF_BAD_CODE) return false;
    for (int i = 0; i < std::min(jpeg->comps_in_scan, MAX_COMPS_IN_SCAN); ++i) {
        const jpeg_component_info* const component = jpeg->cur_comp_info[i];
        if (!component) continue;
        // A scan of DC terms has no AC table, and one that refines them codes bits with no table.
        if (jpeg->Ss == 0 && jpeg->Ah == 0 && empty(jpeg->dc_huff_tbl_ptrs[component->dc_tbl_no & 3])) return true;
        if (jpeg->Se > 0 && empty(jpeg->ac_huff_tbl_ptrs[component->ac_tbl_no & 3])) return true;
    }
    return false;
}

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
    reading.usedAnUndefinedTable = scanUsesAnEmptyTable(j_decompress_ptr(jpeg));
    stop(jpeg);
}

/// libjpeg-turbo gives a table that a file never defines the standard contents, as motion JPEG expects; a file from
/// outside that leaves one out is damaged. An empty table fills each place that the header has left unfilled, so a
/// scan that codes with it meets no code that it knows; a table defined later, between scans, takes the place over.
void defineNoTables(j_decompress_ptr jpeg) {
    for (JHUFF_TBL** tables : {jpeg->dc_huff_tbl_ptrs, jpeg->ac_huff_tbl_ptrs}) {
        for (int i = 0; i < NUM_HUFF_TBLS; ++i) {
            if (tables[i]) continue;
            tables[i] = jpeg_alloc_huff_table(j_common_ptr(jpeg));
            std::memset(tables[i]->bits, 0, sizeof tables[i]->bits);
            std::memset(tables[i]->huffval, 0, sizeof tables[i]->huffval);
        }
    }
}

bool readHeader(jpeg_decompress_struct& jpeg, JpegReading& reading, std::FILE* stream) {
    if (setjmp(reading.jump)) return false;
    jpeg_create_decompress(&jpeg);
    jpeg_stdio_src(&jpeg, stream);
    jpeg_read_header(&jpeg, TRUE);
    defineNoTables(&jpeg);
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
    const char* const why =
        reading.usedAnUndefinedTable || reading.code == JERR_NO_HUFF_TABLE || reading.code == JERR_NO_QUANT_TABLE
            ? "it uses a table that it never defines"
        : reading.code == JWRN_JPEG_EOF || reading.code == JWRN_HIT_MARKER ? "it is cut short"
        : reading.warned                                                   ? "its coded data is corrupt"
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
