/*
 * Decodes packed bitmaps into rasters, and copies, fills and reads rasters. Decoding, pasting and
 * filling all run through `paint`, which clips to the target and asks a callback for each colour,
 * so an area that lies partly outside changes only the pixels inside.
 */
#include "platform/bitmap.h"

#include <algorithm>

#include "platform/linux/raster.h"

namespace qv::platform {
namespace {

Rgb8 fromBgr(const std::uint8_t* bytes) { return {bytes[2], bytes[1], bytes[0]}; }

Rgb8 fromFiveBitChannels(unsigned word) {
    // Scales 0 to 31 up to 0 to 255, rounding down: 16 becomes 4080 / 31 = 131.
    const auto channel = [&](int shift) { return std::uint8_t((word >> shift & 31) * 255 / 31); };
    return {channel(10), channel(5), channel(0)};
}

Rgb8 colourAt(const Dib& dib, int x, int y) {
    const auto depth = std::size_t(dib.bitsPerPixel);
    // Rows stored bottom-up are flipped: with a height of 10, y = 0 reads row 9.
    const auto row = std::size_t(dib.topDown ? y : dib.size.height - 1 - y);
    const std::size_t bit = std::size_t(x) * depth;
    const std::uint8_t* bytes = &dib.bits[row * dib.rowBytes + bit / 8];
    if (depth >= 24) return fromBgr(bytes);
    if (depth == 16) return fromFiveBitChannels(bytes[0] + 256u * bytes[1]);
    // The leftmost pixel sits in the highest bits: at depth 4, x = 1 starts at bit 4, which gives
    // a shift of 0 and so the low half of the byte. Palette entries take 4 bytes each, hence the
    // factor.
    const std::size_t entry = 4 * (bytes[0] >> (8 - depth - bit % 8) & ((1u << depth) - 1));
    return entry < dib.palette.size() ? fromBgr(&dib.palette[entry]) : Rgb8{};
}

/// Sets each pixel of an area that lies inside `raster` to `colour(x, y)`, counted from the area's corner.
template <class Colour>
void paint(Raster& raster, int left, int top, BitmapSize size, Colour colour) {
    // With `left` = -3, a width of 10 and a raster 5 wide, x runs from 0 to 4 and `colour` is
    // asked for columns 3 to 7.
    const int right = std::min(left + size.width, raster.size.width);
    const int bottom = std::min(top + size.height, raster.size.height);
    for (int y = std::max(top, 0); y < bottom; ++y) {
        for (int x = std::max(left, 0); x < right; ++x) raster.at(x, y) = colour(x - left, y - top);
    }
}

}  // namespace

void Raster::paste(int x, int y, Raster& source) {
    paint(*this, x, y, source.size, [&](int u, int v) { return source.at(u, v); });
}

Bitmap* createBitmap(DeviceContext* /*context*/, const Dib& dib) {
    // The caller owns the result and gives it back through `deleteBitmap`.
    auto* bitmap = new Bitmap(dib.size);
    paint(*bitmap, 0, 0, dib.size, [&](int x, int y) { return colourAt(dib, x, y); });
    return bitmap;
}

BitmapSize bitmapSize(Bitmap* bitmap) { return bitmap->size; }

void deleteBitmap(Bitmap* bitmap) { delete bitmap; }

void drawBitmap(DeviceContext* context, int x, int y, Bitmap* bitmap) { context->paste(x, y, *bitmap); }

void fillArea(DeviceContext* context, int x, int y, BitmapSize size, Rgb8 colour) {
    paint(*context, x, y, size, [&](int, int) { return colour; });
}

Rgb8 pixelColour(DeviceContext* context, int x, int y) {
    return context->contains(x, y) ? context->at(x, y) : Rgb8{255, 255, 255};
}

}  // namespace qv::platform
