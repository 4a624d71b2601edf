// The two codecs behind `decodePicture`, one a file.
#pragma once

#include "platform/picture_codecs.h"

namespace qv::platform {

Decoded decodePng(std::FILE* stream, PictureSink& sink);
Decoded decodeJpeg(std::FILE* stream, PictureSink& sink);

}  // namespace qv::platform
