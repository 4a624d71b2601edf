// Whether a PNG file is whole. The picture reader takes a PNG's chunks on trust and reads none of its checksums, so a
// file damaged on its way would give a wrong picture rather than none.
#pragma once

#include <cstdio>

namespace qv::standin {

/// Why the PNG in `stream` is damaged, or null when its chunks are whole up to the end chunk, each chunk's checksum
/// holds and so does that of its image data; null too when it is no PNG. Reads from the start. Throws
/// `std::bad_alloc`.
const char* pngDamage(std::FILE* stream);

}  // namespace qv::standin
