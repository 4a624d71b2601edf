// The one translation unit that holds the code of the stb picture codecs: the BMP reader, and the writer.
#include "standin/codec_memory.h"

// The reason for a failure is then one plain global, which `CodecMemory` guards; a thread-local one may need memory
// the first time a thread touches it, and some runtimes end the process when there is none.
#define STBI_NO_THREAD_LOCALS
#define STBI_MALLOC(size) qv::standin::CodecMemory::allocate(size)
#define STBI_REALLOC(block, size) qv::standin::CodecMemory::reallocate(block, size)
#define STBI_FREE(block) qv::standin::CodecMemory::free(block)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#define STBIW_MALLOC(size) qv::standin::CodecMemory::allocateOrThrow(size)
#define STBIW_REALLOC(block, size) qv::standin::CodecMemory::reallocateOrThrow(block, size)
#define STBIW_FREE(block) qv::standin::CodecMemory::free(block)
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
