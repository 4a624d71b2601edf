// What a plug-in carries in its own file beside its code.
#pragma once

#include <string>

#include "platform/bitmap.h"

namespace qv::platform {

inline constexpr const char* titleBitmapName = "IDB_TITLE";
inline constexpr unsigned descriptionStringId = 1;

/// The bitmap resource `name` of the plug-in library `instance`; null when there is none.
Bitmap* loadBitmapResource(void* instance, const char* name);

/// At most `longest` characters of a string resource of the calling library; empty when there is none.
std::string loadStringResource(unsigned id, std::size_t longest);

}  // namespace qv::platform
