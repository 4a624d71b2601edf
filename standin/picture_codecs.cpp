// The one translation unit that holds the code of the stb picture writer.
#include "standin/codec_memory.h"

#define STBIW_MALLOC(size) qv::standin::CodecMemory::allocateOrThrow(size)
#define STBIW_REALLOC(block, size) qv::standin::CodecMemory::reallocateOrThrow(block, size)
#define STBIW_FREE(block) qv::standin::CodecMemory::free(block)
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
