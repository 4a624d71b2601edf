// The system's bitmaps and device contexts, and the little that is drawn with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/dib.h"

namespace qv::platform {

struct Bitmap;

/// Something to draw on: what the host's drawing callback hands out. Its y axis points down.
struct DeviceContext;

struct Rgb8 {
    std::uint8_t red, green, blue;

    bool operator==(const Rgb8&) const = default;
};

/// A bitmap that suits `context`; null when the system refuses it.
Bitmap* createBitmap(DeviceContext* context, const Dib& dib);
BitmapSize bitmapSize(Bitmap* bitmap);
void deleteBitmap(Bitmap* bitmap);

struct BitmapDeleter {
    void operator()(Bitmap* bitmap) const { deleteBitmap(bitmap); }
};
using OwnedBitmap = std::unique_ptr<Bitmap, BitmapDeleter>;

/// Positions name the upper left corner. What falls outside the context is clipped.
void drawBitmap(DeviceContext* context, int x, int y, Bitmap* bitmap);
void fillArea(DeviceContext* context, int x, int y, BitmapSize size, Rgb8 colour);

/// White outside the context.
Rgb8 pixelColour(DeviceContext* context, int x, int y);

/// A wish: the system takes the nearest font it has.
struct FontChoice {
    const char* face;
    int height;  ///< of a line, in pixels
    int weight;
};

/// One line in black over what is there. Without a font, nothing.
void drawText(DeviceContext* context, int x, int y, std::string_view text, const FontChoice& choice);

}  // namespace qv::platform
