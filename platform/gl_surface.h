// An off-screen bitmap with an OpenGL context of its own.
#pragma once

#include <memory>

#include "platform/bitmap.h"

namespace qv::platform {

/// 32 bits a pixel, because Mesa garbles colours and lines in a bitmap of 24. Its display lists go with it.
class GlSurface {
public:
    /// A surface that can be copied to `window`; null when the system has no OpenGL or refuses the size. Throws
    /// `std::bad_alloc` when there is not the memory to make the context and draw on it once, so that a host is told
    /// that the Viewer is short of memory, not that it has nothing to draw with.
    static std::unique_ptr<GlSurface> create(DeviceContext* window, BitmapSize size);

    virtual ~GlSurface() = default;

    /// Throws `std::bad_alloc`, and leaves the surface as it was, when OpenGL would not have the memory to draw on it:
    /// some libraries fail on a refused block without a word.
    [[nodiscard]] virtual bool makeCurrent() = 0;
    virtual void releaseCurrent() = 0;

    virtual DeviceContext* deviceContext() = 0;
    /// Drawing must be finished.
    virtual void copyTo(DeviceContext* window, int x, int y) = 0;
};

/// Display lists, in the current GL context, that draw `count` characters from `first` on in the system's default
/// font with lines `height` pixels high. Returns the first list, or 0 when there is no font or no free lists.
unsigned createFontLists(DeviceContext* context, int height, int first, int count);

}  // namespace qv::platform
