// Where a Viewer is drawn: an OpenGL surface with two fonts, kept from draw to draw and copied into the host's window.
#pragma once

#include <memory>

#include "imaging/matrix.h"
#include "imaging/rect.h"
#include "platform/gl_surface.h"
#include "platform/host_api.h"
#include "viewer/drawing.h"

namespace qv {

/// The device context of the event's window; null when the host gives none.
platform::DeviceContext* windowOf(const EventRecord& event);

class Screen {
public:
    enum class Font { Small, Large };

    /// Runs `paint` in pixel coordinates, y upwards, and shows the result at `area`. Without OpenGL, does nothing.
    /// When OpenGL or the heap runs out of memory, throws `std::bad_alloc`, shows nothing and gives up the surface.
    template <class Paint>
    void draw(platform::DeviceContext* window, const Rect& area, const Matrix4& view, Paint paint) {
        if (!beginGl(window, area)) return;
        try {
            prepare(view);
            paint();
            endGl();
        } catch (...) {
            abandonGl();
            throw;
        }
        surface_->copyTo(window, area.x.first, area.y.first);
    }

    /// For `paint`.
    void clearBackground() const;
    void selectFont(Font font) const { selectFontLists(font == Font::Small ? smallFont_ : largeFont_); }

private:
    bool beginGl(platform::DeviceContext* window, const Rect& area);
    void prepare(const Matrix4& view);
    void endGl();
    /// Without another call of OpenGL, whose state may be undefined: the context goes with the surface.
    void abandonGl();
    void releaseGl() { *this = {}; }

    std::unique_ptr<platform::GlSurface> surface_;
    platform::BitmapSize size_{};
    platform::Rgb8 background_{};
    FontLists smallFont_ = 0;
    FontLists largeFont_ = 0;
};

}  // namespace qv
