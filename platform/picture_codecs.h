// Reading PNG and JPEG pictures with codecs made for files from anywhere: libpng and libjpeg-turbo on Linux, the
// Windows Imaging Component on Windows. Each checks what it reads (checksums, tables, the end of the data) and takes
// nothing that it cannot vouch for. Writing PNG with zlib, where the system has it. Only the stand-in host links it;
// a plug-in never reads a file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "platform/host_api.h"

namespace qv::platform {

enum class CodedFormat { Png, Jpeg };

/// Where a decoder puts the pixels it decodes: row y of the picture starts at `first + y * pitch`.
struct PictureRows {
    HostColour* first;
    std::ptrdiff_t pitch;  ///< in pixels
};

/// The reader's caller. Each call may throw (to refuse a size, or when memory runs short), and the decoder then frees
/// what it took and lets it through.
class PictureSink {
public:
    /// The largest width and height that the caller takes, at which a codec that can be given a bound sets its own.
    virtual int largestSide() const = 0;
    /// Refuses a size that the caller does not take, and makes nothing. A decoder calls it as soon as the header tells
    /// the size, before it makes any buffer whose size follows the picture's, and with the size that the header claims
    /// where its codec stopped at its bound, so that the refusal gives the caller's reason.
    virtual void check(int width, int height) = 0;
    /// Checks the size as `check` does and makes the picture. Called once, before any pixel is decoded.
    virtual PictureRows begin(int width, int height) = 0;

protected:
    ~PictureSink() = default;
};

/// How a decoding ended. For `Damaged`, `why` completes "it is damaged: ", as "its image data fails its checksum".
struct Decoded {
    enum class Outcome { Read, Damaged, OutOfMemory } outcome = Outcome::Read;
    std::string why;
};

/// Decodes the whole file from `stream`'s start into the rows `sink` gives: straight RGBA, colour unchanged (no gamma,
/// no colour profile applied), grey and palette files expanded, a missing alpha taken as opaque. Reads rows straight
/// into the picture, with no whole copy beside it. Throws only what `sink.begin` throws.
Decoded decodePicture(std::FILE* stream, CodedFormat format, PictureSink& sink);

/// Writes `frame`, of at least 1 x 1, into `stream` as a PNG of straight RGBA, 8 bits a sample, on several processors,
/// band by band as each is compressed. Returns the error of the first write that failed, or none; nothing where this
/// system leaves PNG to the caller's own writer, having written nothing. Throws `std::bad_alloc` when memory runs
/// short, before the first byte.
std::optional<std::error_code> encodePng(const Frame& frame, std::FILE* stream);

}  // namespace qv::platform
