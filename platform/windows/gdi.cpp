/*
 * Makes a memory context with a bitmap whose pixels the program can read directly, and fonts for
 * drawing text.
 */
#include "platform/windows/gdi.h"

namespace qv::platform {
namespace {

HBITMAP createDibSection(HDC context, BitmapSize size, void** pixels) {
    // A positive height stores the bottom row first.
    const BITMAPINFO info{.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                                        .biWidth = size.width,
                                        .biHeight = size.height,
                                        .biPlanes = 1,
                                        .biBitCount = 32,
                                        .biCompression = BI_RGB}};
    return CreateDIBSection(context, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

}  // namespace

// Each member is built from those declared before it, and a refused context or section leaves the
// selection false. Destruction runs backwards, deselecting the section before deleting it.
DibSurface::DibSurface(HDC compatibleWith, BitmapSize size)
    : size_(size),
      context_(CreateCompatibleDC(compatibleWith)),
      section_(createDibSection(context(), size, &pixels_)),
      selection_(context(), section_.get()) {}

GdiObject<HFONT> createFont(const FontChoice& font) {
    return GdiObject<HFONT>(CreateFontA(font.height, 0, 0, 0, font.weight, 0, 0, 0, 0, 0, 0, 0, 0, font.face));
}

}  // namespace qv::platform
