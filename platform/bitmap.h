// The system's bitmaps, and those that a plug-in carries as resources.
#pragma once

namespace qv::platform {

struct Bitmap;

struct BitmapSize {
    int width, height;
};

/// The bitmap resource `name` of the plug-in library `instance`; null when there is none.
Bitmap* loadBitmapResource(void* instance, const char* name);
BitmapSize bitmapSize(Bitmap* bitmap);
void deleteBitmap(Bitmap* bitmap);

}  // namespace qv::platform
