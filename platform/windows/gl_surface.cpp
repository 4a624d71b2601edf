#include "platform/gl_surface.h"

#include <new>

#include "platform/windows/gdi.h"
// After Windows' header, whose calling conventions it then takes over.
#include "platform/gl.h"

namespace qv::platform {
namespace {

/// Whether the call that has just failed was refused memory, in the system's own words. The calls that make a surface
/// promise no error: one that sets none, or another, is taken for a system without OpenGL.
bool refusedMemory() {
    const DWORD error = GetLastError();
    return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY;
}

HGLRC createGlContext(const DibSurface& bitmap) {
    const PIXELFORMATDESCRIPTOR wanted{
        .nSize = sizeof wanted,
        .nVersion = 1,
        .dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT,
        .iPixelType = PFD_TYPE_RGBA,
        .cColorBits = 32};
    const int format = bitmap ? ChoosePixelFormat(bitmap.context(), &wanted) : 0;
    return format && SetPixelFormat(bitmap.context(), format, &wanted) ? wglCreateContext(bitmap.context()) : nullptr;
}

class WglSurface final : public GlSurface {
public:
    WglSurface(HDC window, BitmapSize size) : bitmap_(window, size), context_(createGlContext(bitmap_)) {}

    bool hasContext() const { return context_ != nullptr; }

    bool makeCurrent() override {
        SetLastError(ERROR_SUCCESS);
        if (wglMakeCurrent(bitmap_.context(), context_.get())) return true;
        if (refusedMemory()) throw std::bad_alloc();
        return false;
    }
    void releaseCurrent() override { wglMakeCurrent(nullptr, nullptr); }

    DeviceContext* deviceContext() override { return portable(bitmap_.context()); }
    void copyTo(DeviceContext* window, int x, int y) override {
        BitBlt(native(window), x, y, bitmap_.size().width, bitmap_.size().height, bitmap_.context(), 0, 0, SRCCOPY);
        GdiFlush();  // GDI may put the copy off until OpenGL has drawn the next picture
    }

private:
    DibSurface bitmap_;
    Owned<HGLRC, wglDeleteContext> context_;
};

}  // namespace

std::unique_ptr<GlSurface> GlSurface::create(DeviceContext* window, BitmapSize size) {
    if (size.width < 1 || size.height < 1) return nullptr;
    // So that an error left by an earlier call is not taken for the one that failed here.
    SetLastError(ERROR_SUCCESS);
    auto surface = std::make_unique<WglSurface>(native(window), size);
    if (surface->hasContext()) return surface;
    if (refusedMemory()) throw std::bad_alloc();
    return nullptr;
}

namespace {

/// Whether the glyph of `character` has no pixels, as a space's. Some implementations take the empty bitmap that
/// keeps its advance for a block they could not allocate, and say that they are out of memory when they are not.
bool isBlankGlyph(HDC context, int character) {
    constexpr MAT2 identity{.eM11 = {.value = 1}, .eM22 = {.value = 1}};
    GLYPHMETRICS metrics{};
    return GetGlyphOutlineA(context, UINT(character), GGO_BITMAP, &metrics, 0, nullptr, &identity) == 0;
}

}  // namespace

unsigned createFontLists(DeviceContext* context, int height, int first, int count) {
    const GdiObject<HFONT> font = createFont({.face = nullptr, .height = height, .weight = FW_DONTCARE});
    if (!font) return 0;
    const Selection selected(native(context), font.get());
    const GLuint base = glGenLists(count);
    // A glyph at a time, so that a lack of memory is told from the blank glyph's false report. Without memory for a
    // glyph its list would hand the rasteriser a bitmap that is not there, so the font is given up.
    for (int i = 0; base && i < count; ++i) {
        wglUseFontBitmapsA(native(context), DWORD(first + i), 1, base + GLuint(i));
        if (glGetError() == GL_OUT_OF_MEMORY && !isBlankGlyph(native(context), first + i)) {
            glDeleteLists(base, count);
            return 0;
        }
    }
    return base;
}

}  // namespace qv::platform
