#include "platform/bitmap.h"

namespace qv::platform {

struct Bitmap {
    BitmapSize size;
};

Bitmap* loadBitmapResource(void* /*instance*/, const char* /*name*/) { return nullptr; }

BitmapSize bitmapSize(Bitmap* bitmap) { return bitmap->size; }

void deleteBitmap(Bitmap* bitmap) { delete bitmap; }

}  // namespace qv::platform
