#include "platform/picture_codecs.h"

namespace qv::platform {

// For now the stand-in host's own reader takes every file on Linux: a refusal with no reason hands it back.
Decoded decodePicture(std::FILE*, CodedFormat, PictureSink&) { return {.outcome = Decoded::Outcome::Damaged}; }

}  // namespace qv::platform
