// GDI objects that clean up after themselves. `DeviceContext*` is an HDC and `Bitmap*` an HBITMAP.
#pragma once

#include "platform/bitmap.h"
#include "platform/windows/system.h"

namespace qv::platform {

inline HDC native(DeviceContext* context) { return reinterpret_cast<HDC>(context); }
inline HBITMAP native(Bitmap* bitmap) { return reinterpret_cast<HBITMAP>(bitmap); }
inline DeviceContext* portable(HDC context) { return reinterpret_cast<DeviceContext*>(context); }
inline Bitmap* portable(HBITMAP bitmap) { return reinterpret_cast<Bitmap*>(bitmap); }

template <class Handle>
using GdiObject = Owned<Handle, DeleteObject>;
using MemoryContext = Owned<HDC, DeleteDC>;

/// Keeps an object selected for a scope. GDI does not delete one that is still selected.
class Selection {
public:
    Selection(HDC context, HGDIOBJ object) : context_(context), previous_(SelectObject(context, object)) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() {
        if (previous_) SelectObject(context_, previous_);
    }

    explicit operator bool() const { return previous_ != nullptr; }

private:
    HDC context_;
    HGDIOBJ previous_;
};

/// A memory context that draws into a DIB section of 32 bits a pixel. False when the system refuses either.
class DibSurface {
public:
    DibSurface(HDC compatibleWith, BitmapSize size);

    explicit operator bool() const { return bool(selection_); }
    HDC context() const { return context_.get(); }
    BitmapSize size() const { return size_; }
    /// Bottom row first. Up to date after `GdiFlush`.
    const RGBQUAD* pixels() const { return static_cast<const RGBQUAD*>(pixels_); }

private:
    BitmapSize size_;
    void* pixels_ = nullptr;
    MemoryContext context_;
    GdiObject<HBITMAP> section_;
    Selection selection_;
};

/// Null when the system refuses it.
GdiObject<HFONT> createFont(const FontChoice& font);

}  // namespace qv::platform
