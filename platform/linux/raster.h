// There is no window system here: bitmaps and device contexts are plain pixels, and a window is whoever is shown them.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/bitmap.h"

namespace qv::platform {

struct Raster {
    /// As OpenGL writes it.
    struct Pixel {
        Rgb8 colour;
        std::uint8_t unused;
    };

    explicit Raster(BitmapSize rasterSize)
        : size(rasterSize), pixels(std::size_t(size.width) * std::size_t(size.height)) {}

    bool contains(int x, int y) const { return x >= 0 && x < size.width && y >= 0 && y < size.height; }
    Rgb8& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(size.width) + std::size_t(x)].colour; }

    /// Copies `source` to (x, y), clipped.
    void paste(int x, int y, Raster& source);

    BitmapSize size;
    std::vector<Pixel> pixels;  ///< top row first
};

struct Bitmap : Raster {
    using Raster::Raster;
};

struct DeviceContext : Raster {
    using Raster::Raster;
};

/// What a main window's handle points at. The plug-in calls it across the library's boundary.
class BoxParent {
public:
    virtual void show(const char* title, const Raster& box) = 0;

protected:
    ~BoxParent() = default;
};

}  // namespace qv::platform
