/*
 * Reads bitmaps and strings from a module's resources; a string comes from the library's own
 * module.
 */
#include "platform/resources.h"

#include "platform/windows/gdi.h"

namespace qv::platform {

Bitmap* loadBitmapResource(void* instance, const char* name) {
    if (!instance) return nullptr;
    return static_cast<Bitmap*>(LoadImageA(static_cast<HINSTANCE>(instance), name, IMAGE_BITMAP, 0, 0, 0));
}

std::string loadStringResource(unsigned id, std::size_t longest) {
    std::string text(longest + 1, '\0');
    // The size passed counts the terminator, the result does not, so at most `longest` characters
    // remain, and none when the string is missing.
    text.resize(std::size_t(LoadStringA(moduleHandle, id, text.data(), int(text.size()))));
    return text;
}

}  // namespace qv::platform
