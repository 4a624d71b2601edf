#include "platform/picture_codecs.h"

#include "platform/linux/picture_readers.h"

namespace qv::platform {

Decoded decodePicture(std::FILE* stream, CodedFormat format, PictureSink& sink) {
    std::rewind(stream);
    return format == CodedFormat::Png ? decodePng(stream, sink) : decodeJpeg(stream, sink);
}

}  // namespace qv::platform
