// PNG and JPEG on Windows until its own codecs stand behind the same header: the reader the host carries, which
// checks no checksum and decodes the whole file beside the picture before the sink is given its rows.
#include "platform/picture_codecs.h"

#include "standin/codec_memory.h"

// A copy of the reader's code of its own, hidden in this translation unit.
#define STB_IMAGE_STATIC
#define STBI_NO_THREAD_LOCALS
#define STBI_MALLOC(size) qv::standin::CodecMemory::allocate(size)
#define STBI_REALLOC(block, size) qv::standin::CodecMemory::reallocate(block, size)
#define STBI_FREE(block) qv::standin::CodecMemory::free(block)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

#include <memory>

namespace qv::platform {

Decoded decodePicture(std::FILE* stream, CodedFormat /*format*/, PictureSink& sink) {
    const standin::CodecMemory memory;
    int width = 0, height = 0;
    std::rewind(stream);
    if (!stbi_info_from_file(stream, &width, &height, nullptr))
        return {Decoded::Outcome::Damaged, "the reader cannot decode it"};
    // The sink weighs the size before the reader takes memory for it.
    const PictureRows rows = sink.begin(width, height);
    std::rewind(stream);
    int readWidth = 0, readHeight = 0;
    const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgba(
        stbi_load_from_file(stream, &readWidth, &readHeight, nullptr, 4), stbi_image_free);
    if (!rgba && memory.refusedAny()) return {Decoded::Outcome::OutOfMemory, {}};
    if (!rgba || readWidth != width || readHeight != height)
        return {Decoded::Outcome::Damaged, "the reader cannot decode it"};
    const stbi_uc* in = rgba.get();
    for (int y = 0; y < height; ++y) {
        HostColour* const out = rows.first + y * rows.pitch;
        for (int x = 0; x < width; ++x, in += 4) out[x] = {in[3], in[0], in[1], in[2]};
    }
    return {};
}

}  // namespace qv::platform
