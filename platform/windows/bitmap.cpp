/*
 * Draws with GDI on the device context it is given, through handles that the portable types merely
 * disguise. A bitmap made here lives until deleteBitmap; brushes, fonts and memory contexts last
 * for one call. Drawing reports no failure: when GDI refuses an object, nothing is drawn.
 */
#include "platform/bitmap.h"

#include "platform/windows/gdi.h"

namespace qv::platform {

Bitmap* createBitmap(DeviceContext* context, const Dib& dib) {
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.info.data());
    return portable(CreateDIBitmap(native(context), &info->bmiHeader, CBM_INIT, dib.bits.data(), info, DIB_RGB_COLORS));
}

BitmapSize bitmapSize(Bitmap* bitmap) {
    // Zeroed first, so a failed query gives a size of 0 by 0 and drawBitmap copies nothing.
    BITMAP description{};
    GetObjectA(native(bitmap), sizeof description, &description);
    return {description.bmWidth, description.bmHeight};
}

void deleteBitmap(Bitmap* bitmap) { DeleteObject(native(bitmap)); }

void drawBitmap(DeviceContext* context, int x, int y, Bitmap* bitmap) {
    const auto [width, height] = bitmapSize(bitmap);
    const MemoryContext source(CreateCompatibleDC(native(context)));
    if (const Selection selected(source.get(), native(bitmap)); selected)
        BitBlt(native(context), x, y, width, height, source.get(), 0, 0, SRCCOPY);
}

void fillArea(DeviceContext* context, int x, int y, BitmapSize size, Rgb8 colour) {
    const RECT area{x, y, x + size.width, y + size.height};
    if (const GdiObject<HBRUSH> brush{CreateSolidBrush(RGB(colour.red, colour.green, colour.blue))})
        FillRect(native(context), &area, brush.get());
}

// A point that cannot be read comes out white, 255 in each channel.
Rgb8 pixelColour(DeviceContext* context, int x, int y) {
    const COLORREF colour = GetPixel(native(context), x, y);  // CLR_INVALID has every bit set
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

void drawText(DeviceContext* context, int x, int y, std::string_view text, const FontChoice& choice) {
    const HDC target = native(context);
    // Declared ahead of the saved state, so the font is destroyed only after RestoreDC has
    // deselected it.
    const GdiObject<HFONT> font = createFont(choice);
    if (!font || !SaveDC(target)) return;
    SelectObject(target, font.get());
    SetBkMode(target, TRANSPARENT);
    SetTextColor(target, RGB(0, 0, 0));
    TextOutA(target, x, y, text.data(), int(text.size()));
    RestoreDC(target, -1);
}

}  // namespace qv::platform
