/*
 * Looks up resources as named sections of a library's own file on disk, all through `readSection`.
 * One function finds that file from a loader handle, the other from an address inside itself, so
 * it needs no handle.
 */
#include "platform/resources.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>

#include "platform/linux/sections.h"

namespace qv::platform {

Bitmap* loadBitmapResource(void* instance, const char* name) {
    link_map* library = nullptr;
    if (!instance || dlinfo(instance, RTLD_DI_LINKMAP, &library) != 0) return nullptr;
    const std::vector<std::uint8_t> file = readSection(library->l_name, name);
    const std::optional<Dib> dib = parseBmpFile(file);
    return dib ? createBitmap(nullptr, *dib) : nullptr;
}

std::string loadStringResource(unsigned id, std::size_t longest) {
    static const char insideThisLibrary = 0;
    Dl_info library{};
    if (id != descriptionStringId || !dladdr(&insideThisLibrary, &library)) return {};
    const std::vector<std::uint8_t> text = readSection(library.dli_fname, ".about");
    // Takes the text up to its first zero byte, or all of it if there is none, then cuts it to
    // `longest` bytes.
    return std::string(text.begin(), std::ranges::find(text, 0)).substr(0, longest);
}

}  // namespace qv::platform
